/*
 * Breaks text into lines with QTextLayout and paints them one under another. `draw` neither breaks
 * again nor sets a font, so the painter must carry the font given to `layout`, and the same indent
 * must be passed to both.
 */
#include "cards/card_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

CardText::Lines CardText::layout(const QString& text, const QFont& font, double width, int maxLines,
                                 double firstIndent) {
    Lines out;
    QFontMetricsF metrics(font);
    out.lineHeight = metrics.height();
    // Without lines the height is 0, but `lineHeight` is already set.
    if (text.isEmpty() || width <= 0)
        return out;
    QString flat = text;
    // QTextLayout takes one paragraph and breaks at a line separator, not at a newline.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(out.lines.isEmpty() ? qMax(1.0, width - firstIndent) : width);
        // The last allowed line takes all the remaining text, not just its own part, so that the
        // ellipsis shows where more follows.
        if (maxLines > 0 && out.lines.size() == maxLines - 1) {
            const QString rest = flat.mid(line.textStart());
            const double room = out.lines.isEmpty() ? width - firstIndent : width;
            QString elided = metrics.elidedText(QString(rest).replace(QChar::LineSeparator, u' '),
                                                Qt::ElideRight, room);
            out.elided = elided != rest;
            out.lines << elided;
            consumed = flat.size();
            break;
        }
        out.lines
            << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    return out;
}

void CardText::draw(QPainter& painter, const Lines& lines, const QPointF& topLeft,
                    double firstIndent) {
    QFontMetricsF metrics(painter.font());
    double y = topLeft.y();
    for (int i = 0; i < lines.lines.size(); ++i) {
        const double x = topLeft.x() + (i == 0 ? firstIndent : 0);
        // `drawText` wants the baseline. Half the height difference centres the font in its line:
        // height 16 in a line of 20 moves down 2.
        painter.drawText(
            QPointF(x, y + metrics.ascent() + (lines.lineHeight - metrics.height()) / 2),
            lines.lines.at(i));
        y += lines.lineHeight;
    }
}
