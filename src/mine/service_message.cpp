#include "mine/service_message.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ServiceMessage {

namespace {

const char* const kLinkPattern =
    R"((http|ftp|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&amp;:/~\+#]*[\w\-\@?^=%&amp;/~\+#])?)";
const QString kCut = QStringLiteral("[vexa]");
constexpr double kFallback = 150;
// The room beside the picture in its row: the row's margins, the avatar and its gap.
constexpr double kRowAround = 4 * 13 + 36 + 10;

const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern(QString::fromLatin1(kLinkPattern));
    return pattern;
}

std::optional<double> positiveNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

QList<Piece> pieces(const QString& text) {
    const QRegularExpression& link = linkPattern();
    if (!link.match(text).hasMatch())
        return {{text, false}};
    QList<Piece> out;
    QString cut = text;
    cut.replace(QStringLiteral("http"), kCut + QStringLiteral("http"));
    for (const QString& piece : cut.split(kCut)) {
        // Every address of the piece is a link of its own; the text around them stays plain.
        qsizetype at = 0;
        auto it = link.globalMatch(piece);
        while (it.hasNext()) {
            const auto match = it.next();
            if (match.capturedStart() > at)
                out.push_back({piece.mid(at, match.capturedStart() - at), false});
            out.push_back({match.captured(0), true});
            at = match.capturedEnd();
        }
        if (at < piece.size())
            out.push_back({piece.mid(at), false});
    }
    return out;
}

QString pictureUrl(const QString& message) {
    QString text = message;
    text.replace(QStringLiteral("&amp;"), QStringLiteral("?"));
    return text.split(QStringLiteral("??")).first();
}

QSizeF pictureSize(const QString& message, double areaWidth, double windowHeight) {
    QString text = message;
    text.replace(QStringLiteral("&amp;"), QStringLiteral("?"));
    const QStringList parts = text.split(QStringLiteral("??"));
    if (parts.size() >= 2) {
        const QStringList size = parts.last().split(QLatin1Char('_'));
        if (size.size() >= 2) {
            const auto width = positiveNumber(size.first());
            const auto height = positiveNumber(size.last());
            // A size that is not two positive numbers would divide by zero.
            if (width && height) {
                // Taken as a proportion first: the two numbers multiplied could pass any double.
                const double tall = *height / *width;
                double shownWidth = std::max(1.0, std::min(*width, areaWidth - kRowAround));
                double shownHeight = shownWidth * tall;
                // The size is the server's word: a picture far higher than wide would make a
                // bubble, and a picture decoded for it, of any height. No higher than the window.
                const double highest = std::max(1.0, windowHeight);
                if (!(shownHeight <= highest)) {
                    shownHeight = highest;
                    shownWidth = std::max(1.0, highest / tall);
                }
                return {shownWidth, std::max(1.0, shownHeight)};
            }
        }
    }
    return {kFallback, kFallback};
}

} // namespace ServiceMessage
