/*
 * Measures and paints wrapped text through the same capped layout, so the height it asks for
 * matches the lines it draws. Nothing is cached: each query lays out the full text again with the
 * current font and width.
 */
#include "home/detail/line_capped_label.h"

#include "cards/card_text.h"

#include <QPainter>

#include <cmath>

LineCappedLabel::LineCappedLabel(const QString& text, const TextStyle& style, int maxLines,
                                 QWidget* parent)
    : QLabel(text, parent), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    style.applyTo(this);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int LineCappedLabel::shownLines() const {
    return int(CardText::layout(text(), font(), contentsRect().width(), m_maxLines).lines.size());
}

int LineCappedLabel::heightForWidth(int width) const {
    // Side margins come off before wrapping, and top and bottom are added after it. Rounding up
    // keeps a fractional line height, such as 50.2, from clipping the last line.
    const QMargins m = contentsMargins();
    const CardText::Lines lines =
        CardText::layout(text(), font(), width - m.left() - m.right(), m_maxLines);
    return int(std::ceil(lines.height())) + m.top() + m.bottom();
}

QSize LineCappedLabel::sizeHint() const {
    // The base class proposes the width alone; its height would count lines beyond the cap.
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize LineCappedLabel::minimumSizeHint() const {
    // The label wraps to the width it is given; it never widens what holds it.
    return {0, heightForWidth(width())};
}

void LineCappedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect box = contentsRect();
    CardText::draw(p, CardText::layout(text(), font(), box.width(), m_maxLines), box.topLeft());
}
