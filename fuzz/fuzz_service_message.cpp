// ServiceMessage, the reading of a service-chat message: the runs of a text message, and the
// address and shown size of a picture message, for any text the server sends.
//
// Input: a mode byte, two bytes for the area's width and the window's height in units, then the
// message. Mode bit 0: the message is read as UTF-16 (else UTF-8); bit 1: "??W_H" is added, W and
// H two numbers made from the next bytes, from tiny to beyond any double.
#include "fuzz_input.h"

#include "mine/service_message.h"

#include <cmath>

namespace {

QString number(std::uint8_t digits, std::uint8_t exponent) {
    static const char* const kForms[] = {"0", "-1", "1e308", "1e309", "nan", "inf", "0.0001", "x"};
    if (digits < 8)
        return QString::fromLatin1(kForms[digits]);
    return QStringLiteral("%1e%2").arg(digits).arg(int(exponent % 40) - 20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0];
    const double areaWidth = double(data[1]) * 8 - 100;
    const double windowHeight = double(data[2]) * 8 - 100;
    const QByteArray rest(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    QString text = (mode & 1)
                       ? QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2)
                       : QString::fromUtf8(rest);
    if ((mode & 2) && rest.size() >= 4) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(rest.constData());
        text += QStringLiteral("??") + number(b[0], b[1]) + u'_' + number(b[2], b[3]);
    }

    // The runs give the text back, and only an address is a link.
    const QList<ServiceMessage::Piece> pieces = ServiceMessage::pieces(text);
    QString joined;
    for (const ServiceMessage::Piece& piece : pieces) {
        joined += piece.text;
        if (piece.link)
            FUZZ_CHECK(piece.text.startsWith(QLatin1String("http")) ||
                       piece.text.startsWith(QLatin1String("ftp")));
    }
    FUZZ_CHECK(!pieces.isEmpty() && joined == text);

    // The address is a beginning of the text ("&amp;" read as "?").
    QString unescaped = text;
    unescaped.replace(QStringLiteral("&amp;"), QStringLiteral("?"));
    FUZZ_CHECK(unescaped.startsWith(ServiceMessage::pictureUrl(text)));

    // The shown size is finite, at least a unit each way, and no higher than the window.
    const QSizeF shown = ServiceMessage::pictureSize(text, areaWidth, windowHeight);
    FUZZ_CHECK(std::isfinite(shown.width()) && std::isfinite(shown.height()));
    FUZZ_CHECK(shown.width() >= 1 && shown.height() >= 1);
    FUZZ_CHECK(shown == QSizeF(150, 150) || shown.height() <= std::max(1.0, windowHeight));
    FUZZ_CHECK(shown == QSizeF(150, 150) || shown.width() <= std::max(1.0, areaWidth));
    return 0;
}
