/*
 * Draws a labelled card for each picture path named by the demo content and loads the cards, with
 * the demo videos, into a StandinServer. collect gathers the paths from JSON into a set; install
 * passes each one through picture and encipher to putFile, then reads the videos from disk and
 * stores their bytes unchanged. A drawing follows from its path alone: the folder gives the size,
 * an MD5 of the whole path gives the hue and the circle positions. Finished drawings stay in a map
 * shared by the whole process behind a mutex, while the enciphered form is made again on each
 * call.
 */
#include "core/demo_media.h"

#include "build_settings.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// A 5 x 7 pixel font for the labels: drawing real text needs a GUI application, and the
// stand-in runs without one.
const std::map<char, const char*>& glyphs() {
    // A glyph is 35 characters read row by row from the top, five to a row, with '1' for a filled
    // cell: 'T' is 11111 followed by six rows of 00100. There are no lower case entries, so
    // callers look up the upper case form.
    static const std::map<char, const char*> g = {
        {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
        {'C', "01110100011000010000100001000101110"}, {'D', "11110100011000110001100011000111110"},
        {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
        {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
        {'I', "01110001000010000100001000010001110"}, {'J', "00111000100001000010000101001001100"},
        {'K', "10001100101010011000101001001010001"}, {'L', "10000100001000010000100001000011111"},
        {'M', "10001110111010110101100011000110001"}, {'N', "10001100011100110101100111000110001"},
        {'O', "01110100011000110001100011000101110"}, {'P', "11110100011000111110100001000010000"},
        {'Q', "01110100011000110001101011001001101"}, {'R', "11110100011000111110101001001010001"},
        {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
        {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
        {'W', "10001100011000110101101011010101010"}, {'X', "10001100010101000100010101000110001"},
        {'Y', "10001100010101000100001000010000100"}, {'Z', "11111000010001000100010001000011111"},
        {'0', "01110100011001110101110011000101110"}, {'1', "00100011000010000100001000010001110"},
        {'2', "01110100010000100010001000100011111"}, {'3', "11111000100010000010000011000101110"},
        {'4', "00010001100101010010111110001000010"}, {'5', "11111100001111000001000011000101110"},
        {'6', "00110010001000011110100011000101110"}, {'7', "11111000010001000100010000100001000"},
        {'8', "01110100011000101110100011000101110"}, {'9', "01110100011000101111000010001001100"},
        {'-', "00000000000000011111000000000000000"}, {'.', "00000000000000000000000000110001100"},
        {' ', "00000000000000000000000000000000000"}};
    return g;
}

// (x, y) is the top left corner of the first glyph and `cell` the side of one font pixel. Text is
// not wrapped or clipped to a width here, so render picks a cell size that fits.
void drawLabel(QPainter& p, const QString& text, int x, int y, int cell, const QColor& colour) {
    int cx = x;
    for (const QChar qc : text) {
        // A character outside Latin-1 becomes 0, which has no glyph.
        const char ch = char(qc.toUpper().toLatin1());
        const auto it = glyphs().find(ch);
        // The length check keeps row * 5 + col, at most 34, inside the string.
        if (it != glyphs().end() && std::strlen(it->second) == 35)
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (it->second[row * 5 + col] == '1')
                        p.fillRect(cx + col * cell, y + row * cell, cell, cell, colour);
        // Five columns plus one of spacing. The step is taken for characters without a glyph too,
        // so they leave a gap and the width stays 6 cells per character.
        cx += 6 * cell;
    }
}

QSize sizeFor(const std::string& folder, const std::string& name) {
    static const std::map<std::string, QSize> sizes = {
        {"avatar", {160, 160}}, {"cover", {450, 156}},   {"body", {640, 360}},
        {"banner", {700, 300}}, {"episode", {480, 270}}, {"post", {400, 300}},
        {"topic", {120, 120}},  {"app", {120, 120}},     {"frame", {160, 160}},
        {"vip", {76, 26}},      {"rights", {96, 96}},    {"blogger", {700, 400}},
        {"chat", {600, 300}},   {"contrib", {450, 156}}, {"upload", {320, 240}}};
    // rfind with position 0 can match only at the start, which makes it a prefix test. "nav_big"
    // has to be tried before "nav", because a name such as nav_big_1.jpg matches both and would
    // otherwise get the half-width size.
    if (folder == "ads")
        return name.rfind("pop", 0) == 0       ? QSize(320, 420)
               : name.rfind("nav_big", 0) == 0 ? QSize(700, 110)
               : name.rfind("nav", 0) == 0     ? QSize(350, 110)
               : name == "splash.jpg"          ? QSize(540, 960)
                                               : QSize(480, 165);
    const auto it = sizes.find(folder);
    return it == sizes.end() ? QSize(320, 240) : it->second;
}

// The path must begin with the five characters "/img/": they are skipped by count, not compared,
// and substr throws if the path is shorter than that.
QByteArray render(const std::string& path) {
    // "/img/<folder>/<name>"
    const size_t slash = path.find('/', 5);
    // For "/img/cover/10001.jpg" the slash is at 10, giving folder "cover" and name "10001.jpg".
    // Without a second slash the folder is empty and sizeFor falls back to 320 x 240.
    const std::string folder = slash == std::string::npos ? "" : path.substr(5, slash - 5);
    const std::string name = slash == std::string::npos ? path.substr(5) : path.substr(slash + 1);
    const QSize size = sizeFor(folder, name);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Md5);
    // Two digest bytes make a number from 0 to 65535, reduced to a hue: bytes 1 and 200 give 456,
    // so hue 96. The uchar casts prevent a negative hue where char is signed.
    const int hue = (uchar(digest[0]) * 256 + uchar(digest[1])) % 360;

    // A frame is just a ring, so it needs an alpha channel to keep its middle and corners
    // transparent.
    QImage image(size, folder == "frame" ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(folder == "frame" ? Qt::transparent : Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    if (folder == "frame") {
        // At 160 pixels the pen is 11 wide and the ellipse starts 12.8 from the edge, so the outer
        // half of the stroke still fits in the image.
        p.setPen(QPen(QColor::fromHsv(hue, 200, 230), w / 14));
        p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
    } else {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor::fromHsv(hue, 150, 235));
        // The second hue wraps round the colour circle: 340 becomes 20.
        g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 190, 170));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::NoPen);
        // Three translucent circles, each larger, more opaque and further down than the last. On a
        // 450 x 156 cover the radii are 46, 62 and 78, and digest bytes 2 to 4 push the centres 0
        // to 56 pixels to the right. The + 1 in the divisor keeps it above zero for narrow images.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(255, 255, 255, 40 + 20 * i));
            const int r = std::min(w, h) * (3 + i) / 10;
            p.drawEllipse(QPoint(w * (2 + 3 * i) / 10 + uchar(digest[2 + i]) % (w / 8 + 1),
                                 h * (3 + 2 * i) / 10),
                          r, r);
        }
        QString label = QString::fromStdString(folder + " " + name.substr(0, name.rfind('.')))
                            .toUpper()
                            .replace('_', ' ')
                            .replace('/', ' ');
        // The label needs 6 cells per character and 4 spare. "COVER 10001" has 11 characters, so
        // on a 450 x 156 cover the width allows 450 / 70 = 6 and the height 156 / 16 = 9; the cell
        // is 6.
        const int cell = std::max(1, std::min(h / 16, w / int(6 * label.size() + 4)));
        // The 26 pixel high vip badges are too low for a label and stay plain.
        if (h >= 40) {
            const int y = h - 10 * cell;
            // The dark copy goes first so that the white text covers it and leaves a shadow to the
            // right and below.
            drawLabel(p, label, 3 * cell + cell / 2 + 1, y + 1, cell, QColor(0, 0, 0, 90));
            drawLabel(p, label, 3 * cell, y, cell, Qt::white);
        }
    }
    // Painting has to finish before the image is encoded below.
    p.end();

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The suffix test is case sensitive; other endings give a PNG, for which -1 selects Qt's
    // default quality.
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0 &&
                      QImageWriter::supportedImageFormats().contains("jpeg");
    if (!image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 82 : -1)) {
        // A failed attempt may have left bytes behind, so the buffer is emptied and rewound before
        // the PNG is written.
        out.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
    }
    return out;
}

// A file that cannot be opened and an empty file both give an empty string; install treats the two
// alike. Binary mode keeps the video bytes from newline translation.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Walks arrays and objects recursively and looks at string values, not at object keys. `out` is
// added to, never cleared, so one set can collect from several values.
void DemoMedia::collect(const Json& value, const std::string& filesUrl,
                        std::set<std::string>& out) {
    if (value.is_structured()) {
        for (const auto& item : value)
            collect(item, filesUrl, out);
        return;
    }
    if (!value.is_string())
        return;
    const std::string& text = value.get_ref<const std::string&>();
    const std::string mark = filesUrl + "/img/";
    // The search goes on after each match, so an HTML body with several pictures yields all of
    // them.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        size_t end = at + filesUrl.size();
        while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ' ' &&
               text[end] != '?' && text[end] != ')' && text[end] != '<')
            ++end;
        out.insert(text.substr(at + filesUrl.size(), end - at - filesUrl.size()));
    }
}

std::string DemoMedia::picture(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::string> drawn;
    // The lock is held while drawing, so two threads asking for the same path cannot both draw it.
    std::lock_guard lock(mutex);
    auto it = drawn.find(path);
    if (it == drawn.end())
        it = drawn.emplace(path, render(path).toStdString()).first;
    return it->second;
}

// If the encryption yields no result the return value is an empty string.
std::string DemoMedia::encipher(const std::string& bytes) {
    const auto out = EncDecrypt::aesEncrypt(QByteArray::fromStdString(bytes),
                                            QByteArray(BuildSettings::mediaKey),
                                            QByteArray(BuildSettings::mediaIv));
    return out ? out->toStdString() : std::string();
}

// Pictures are stored first. The first video that is missing or empty ends the call, and what was
// stored before it stays on the server. `error` may be null.
bool DemoMedia::install(StandinServer& server, const std::set<std::string>& paths,
                        const std::string& mediaDir, std::string* error) {
    // The enciphered bytes are no longer a readable image, hence the neutral content type.
    for (const auto& path : paths)
        server.putFile(path, encipher(picture(path)), "application/octet-stream");
    // The hls entries keep the same layout under /video as under mediaDir, which a playlist with
    // relative segment names depends on.
    const struct {
        const char* file;
        const char* served;
        const char* type;
    } videos[] = {{"demo.mp4", "/video/demo.mp4", "video/mp4"},
                  {"hls/index.m3u8", "/video/hls/index.m3u8", "application/vnd.apple.mpegurl"},
                  {"hls/seg0.ts", "/video/hls/seg0.ts", "video/mp2t"},
                  {"hls/seg1.ts", "/video/hls/seg1.ts", "video/mp2t"},
                  {"hls/seg2.ts", "/video/hls/seg2.ts", "video/mp2t"}};
    for (const auto& v : videos) {
        std::string bytes = readFile(mediaDir + "/" + v.file);
        if (bytes.empty()) {
            if (error)
                *error = "demo video missing: " + mediaDir + "/" + v.file;
            return false;
        }
        server.putFile(v.served, std::move(bytes), v.type);
    }
    return true;
}
