// The program reads its font files instead of mapping them: text drawn in the CJK face leaves no
// mapping of the file behind, the glyphs FreeType draws through the reads are the ones it draws
// from the whole file in memory, and a file that is no face is refused with nothing left open.

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// `index` selects the face inside a collection file. A default object, with its empty path, means
// that no face was found; the tests then stop at their QFile::exists() check.
struct FontFile {
    QString path;
    int index = 0;
};

// Where fontconfig finds a face for `pattern`, as Qt's font database asks it.
FontFile matchFont(const QString& pattern) {
    QProcess match;
    // The format asks for the path and the face index on two lines, so output with fewer than two
    // is treated as no match.
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{file}\n%{index}"), pattern});
    if (!match.waitForFinished(10000) || match.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromUtf8(match.readAllStandardOutput()).split(u'\n');
    if (lines.size() < 2)
        return {};
    return {lines[0], lines[1].toInt()};
}

// Counts this process's descriptors. The System filter keeps entries that lead to sockets, pipes
// or no real path. The listing may count a descriptor of its own, so callers compare two counts
// and give no meaning to a single one.
int openFiles() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// Searches the process's memory map for the path as text, so it must be the path under which the
// font code opened the file.
bool mapped(const QString& path) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(path.toUtf8());
}

// FT_Done_FreeType() also destroys faces still open in the library, so a check that fails and
// returns early does not leak them.
struct Library {
    FT_Library handle = nullptr;
    Library() { FT_Init_FreeType(&handle); }
    ~Library() { FT_Done_FreeType(handle); }
};

// The Latin letters, the space and the digits give 6 + 1 + 10 = 17 characters, enough for the
// glyph minimum below even in a face without Chinese.
const char kSample[] = "推荐热门社区我的会员金币提现收藏关注记录客服Orvane 0123456789";

} // namespace

class TestFontFiles : public QObject {
    Q_OBJECT

private slots:
    void textLeavesNoMappingOfItsFile_data();
    void textLeavesNoMappingOfItsFile();
    void glyphsAreThoseOfTheWholeFile_data();
    void glyphsAreThoseOfTheWholeFile();
    void refusedFilesLeaveNothingOpen_data();
    void refusedFilesLeaveNothingOpen();
};

void TestFontFiles::textLeavesNoMappingOfItsFile_data() {
    QTest::addColumn<bool>("bold");
    QTest::newRow("regular") << false;
    QTest::newRow("bold") << true;
}

void TestFontFiles::textLeavesNoMappingOfItsFile() {
    QFETCH(bool, bold);
    const FontFile file = matchFont(bold ? QStringLiteral("Noto Sans CJK SC:bold")
                                         : QStringLiteral("Noto Sans CJK SC"));
    QVERIFY2(QFile::exists(file.path), "fontconfig finds no Noto Sans CJK SC");

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(28);
    font.setBold(bold);
    // QFontInfo names the family really used. With a substitute font, the mapping check at the end
    // would be about the wrong file.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    QImage image(900, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(kSample));
    }
    // Counting dark pixels proves that glyphs were drawn, and so that the face was really in use,
    // before its file is looked for in the memory map.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    QVERIFY2(ink > 2000, qPrintable(QStringLiteral("%1 dark pixels").arg(ink)));
    QVERIFY2(!mapped(file.path), qPrintable(file.path + QStringLiteral(" is mapped")));
}

void TestFontFiles::glyphsAreThoseOfTheWholeFile_data() {
    QTest::addColumn<QString>("pattern");
    // Collections of CFF outlines, and a TrueType file.
    QTest::newRow("CJK regular") << QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("CJK bold") << QStringLiteral("Noto Sans CJK SC:bold");
    QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans");
}

void TestFontFiles::glyphsAreThoseOfTheWholeFile() {
    QFETCH(QString, pattern);
    const FontFile file = matchFont(pattern);
    QVERIFY2(QFile::exists(file.path), qPrintable(QStringLiteral("no file for ") + pattern));
    QFile whole(file.path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // FreeType uses this buffer in place for the memory face. It is declared before the library,
    // so it is destroyed after it and outlives the face on early returns too.
    const QByteArray bytes = whole.readAll();

    Library library;
    FT_Face read = nullptr;
    FT_Face inMemory = nullptr;
    QCOMPARE(FT_New_Face(library.handle, file.path.toUtf8().constData(), file.index, &read), 0);
    QCOMPARE(FT_New_Memory_Face(library.handle, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                bytes.size(), file.index, &inMemory),
             0);
    // FreeType sets this flag on a face whose stream was supplied from outside. Its own opening by
    // path leaves it clear, so the flag shows that the program's reading stream is in use.
    QVERIFY2(read->face_flags & FT_FACE_FLAG_EXTERNAL_STREAM, "the face was not read");
    QCOMPARE(read->num_faces, inMemory->num_faces);
    QCOMPARE(read->num_glyphs, inMemory->num_glyphs);
    QCOMPARE(QByteArray(read->family_name), QByteArray(inMemory->family_name));
    QVERIFY(!mapped(file.path));

    // A width of 0 means the same as the height, so both faces are set to 24 by 24 pixels.
    QCOMPARE(FT_Set_Pixel_Sizes(read, 0, 24), 0);
    QCOMPARE(FT_Set_Pixel_Sizes(inMemory, 0, 24), 0);
    QList<FT_UInt> glyphs;
    for (const char32_t c : QString::fromUtf8(kSample).toUcs4()) {
        // Index 0 means that the face has no glyph for the character. Both faces must agree even
        // then, but such characters are not rendered.
        const FT_UInt glyph = FT_Get_Char_Index(inMemory, c);
        QCOMPARE(FT_Get_Char_Index(read, c), glyph);
        if (glyph)
            glyphs << glyph;
    }
    QVERIFY(glyphs.size() > 10);
    // The last glyph's outline lies at the file's far end.
    glyphs << FT_UInt(inMemory->num_glyphs - 1);
    for (const FT_UInt glyph : glyphs) {
        // Loading a glyph overwrites the face's single glyph slot, so the two bitmaps are compared
        // before the next round.
        QCOMPARE(FT_Load_Glyph(read, glyph, FT_LOAD_RENDER), 0);
        QCOMPARE(FT_Load_Glyph(inMemory, glyph, FT_LOAD_RENDER), 0);
        const FT_Bitmap& a = read->glyph->bitmap;
        const FT_Bitmap& b = inMemory->glyph->bitmap;
        QCOMPARE(read->glyph->advance.x, inMemory->glyph->advance.x);
        QCOMPARE(a.rows, b.rows);
        QCOMPARE(a.width, b.width);
        QCOMPARE(a.pitch, b.pitch);
        // The pitch is the distance between rows and is negative for bitmaps stored bottom up,
        // hence the absolute value. A blank glyph such as the space has size 0, and its buffer is
        // not touched.
        const qsizetype size = qsizetype(a.rows) * qAbs(a.pitch);
        QVERIFY2(size == 0 || std::memcmp(a.buffer, b.buffer, size_t(size)) == 0,
                 qPrintable(QStringLiteral("glyph %1 differs").arg(glyph)));
    }
    FT_Done_Face(read);
    FT_Done_Face(inMemory);
}

void TestFontFiles::refusedFilesLeaveNothingOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QStringLiteral("missing.ttf") << QByteArray();
    QTest::newRow("folder") << QStringLiteral("folder.ttf") << QByteArray();
    QTest::newRow("empty") << QStringLiteral("empty.ttf") << QByteArray("");
    QTest::newRow("text") << QStringLiteral("text.ttf") << QByteArray("not a font\n").repeated(50);
    // An OpenType signature and four more bytes: the start looks right, but the file ends before
    // its 12-byte header is complete. The explicit length keeps the NUL bytes.
    QTest::newRow("cut short") << QStringLiteral("short.otf") << QByteArray("OTTO\0\0\0\1", 8);
}

void TestFontFiles::refusedFilesLeaveNothingOpen() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name == QStringLiteral("folder.ttf")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (name != QStringLiteral("missing.ttf")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Library library;
    // Counted once the test file is written and closed and the library exists, so a later
    // difference comes from opening faces.
    const int before = openFiles();
    FT_Face face = nullptr;
    QVERIFY(FT_New_Face(library.handle, path.toUtf8().constData(), 0, &face) != 0);
    QVERIFY(!face);
    QCOMPARE(openFiles(), before);

    // A face that opens holds its file until it is done with, and then lets it go.
    const FontFile real = matchFont(QStringLiteral("DejaVu Sans"));
    // The control case: one open face must raise the count by exactly one, which shows that
    // openFiles() would notice a descriptor left behind above.
    QCOMPARE(FT_New_Face(library.handle, real.path.toUtf8().constData(), 0, &face), 0);
    QCOMPARE(openFiles(), before + 1);
    FT_Done_Face(face);
    QCOMPARE(openFiles(), before);
    // A null path must come back as an error, again with nothing opened.
    QVERIFY(FT_New_Face(library.handle, nullptr, 0, &face) != 0);
    QCOMPARE(openFiles(), before);
}

QTEST_MAIN(TestFontFiles)
#include "test_font_files.moc"
