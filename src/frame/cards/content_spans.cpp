/*
 * Splits a text into plain and link runs and renders those runs as rich text. A link carries only
 * its number in the markup, so a tap has to be resolved against the same list of spans that the
 * markup was made from.
 */
#include "cards/content_spans.h"

#include <QRegularExpression>

namespace Utils {

namespace {

QString spanHtml(const QString& text, const TextStyle& style, const QString& href = {}) {
    QString css = QStringLiteral("color:%1;font-size:%2px;font-weight:%3;")
                      .arg(style.color.name(QColor::HexRgb))
                      .arg(style.fontSize)
                      .arg(style.weight);
    // Escaping comes first; done afterwards it would turn the inserted line breaks into visible
    // text.
    QString body = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (href.isEmpty())
        return QStringLiteral("<span style=\"%1\">%2</span>").arg(css, body);
    return QStringLiteral("<a href=\"%1\" style=\"%2text-decoration:none;\">%3</a>")
        .arg(href, css, body);
}

} // namespace

QList<ContentSpan> contentSpans(const QString& text) {
    static const QRegularExpression link(QStringLiteral(
        R"((http|ftp|https)://([\w_-]+(?:(?:\.[\w_-]+)+))([\w.,@?^=%&:/~+#-]*[\w@?^=%&/~+#-])?)"));
    QList<ContentSpan> out;
    qsizetype at = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            out.append({text.mid(at, m.capturedStart() - at), false});
        out.append({m.captured(), true});
        at = m.capturedEnd();
    }
    if (at < text.size())
        out.append({text.mid(at), false});
    return out;
}

QString contentSpanMarkup(const QList<ContentSpan>& spans, const QString& extra,
                          const TextStyle& style, const TextStyle& light) {
    QString html;
    if (!extra.isEmpty())
        html += spanHtml(extra, style);
    // The address is not put in the markup: the link names its run, which is looked up on a tap.
    int links = 0;
    // Only links advance the counter: plain, link, plain, link yields "span:0" and "span:1".
    for (const ContentSpan& span : spans) {
        if (span.link)
            html += spanHtml(span.text, light, QStringLiteral("span:%1").arg(links++));
        else
            html += spanHtml(span.text, style);
    }
    return html;
}

} // namespace Utils
