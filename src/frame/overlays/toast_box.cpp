/*
 * Lays out, fades and paints one toast on a widget that covers its host. Text, width and stack
 * offset feed relayout, which stores the wrapped lines and the box; paintEvent only draws what is
 * stored. The fade animation drives the opacity used for box and text alike.
 */
#include "overlays/toast_box.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;

ToastBox::ToastBox(const QString& text, QWidget* host) : QWidget(host), m_text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    if (host)
        setGeometry(host->rect());
    // Qt holds back a hidden widget's resize event until it is shown, so this call makes boxRect
    // valid from the start.
    relayout();
}

void ToastBox::appear() {
    m_fade.stop();
    // Starting from the present opacity avoids a jump when a fade is cut short.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(1.0);
    m_fade.start();
}

void ToastBox::disappear() {
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(0.0);
    // Connected only here because finished also fires at the end of the fade-in, which must not
    // report the toast gone.
    connect(&m_fade, &QVariantAnimation::finished, this, &ToastBox::gone, Qt::SingleShotConnection);
    m_fade.start();
}

void ToastBox::resizeEvent(QResizeEvent*) {
    relayout();
}

void ToastBox::setStackOffset(int dy) {
    if (dy == m_offset)
        return;
    m_offset = dy;
    relayout();
}

void ToastBox::relayout() {
    const TextStyle style = StyleTheme::font({.size = 13, .color = QColor(0xFF, 0xFF, 0xFF)});
    setFont(style.font());
    const double outer = w(40);
    const double inner = w(20);
    // With w(40) = 40 and w(20) = 20, a width of 800 leaves 800 - 80 - 40 = 680 for text; the
    // floor of 1 keeps the line width positive in a very narrow window.
    const double maxText = std::max(1.0, width() - 2 * outer - 2 * inner);

    QString text = m_text;
    // QTextLayout breaks lines at the separator character, not at a plain newline.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    m_lines.clear();
    double widest = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxText);
        // True once 99 lines are stored, so this one is the hundredth.
        if (m_lines.size() == kMaxLines - 1) {
            // The last line allowed takes the rest of the text, cut with an ellipsis.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            const QString cut = fontMetrics().elidedText(rest, Qt::ElideRight, int(maxText));
            m_lines << cut;
            widest = std::max(widest, double(fontMetrics().horizontalAdvance(cut)));
            break;
        }
        // A line's length includes the separator that ended it, which must not be drawn.
        m_lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();

    const int lineHeight = fontMetrics().lineSpacing();
    const int boxWidth = int(std::ceil(std::min(widest, maxText) + 2 * inner));
    const int boxHeight = int(std::ceil(m_lines.size() * lineHeight + 2 * inner));
    // For height 600, box height 88 and offset -50 the top is 256 - 50 = 206.
    m_box =
        QRect((width() - boxWidth) / 2, (height() - boxHeight) / 2 + m_offset, boxWidth, boxHeight);
    update();
}

void ToastBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(StyleTheme::red246Color));
    const double radius = w(5);
    painter.drawRoundedRect(QRectF(m_box), radius, radius);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    const int inner = int(std::lround(w(20)));
    // Must match the line height in relayout, or the text would not fit the box measured there.
    const int lineHeight = fontMetrics().lineSpacing();
    QRect lineRect(m_box.left() + inner, m_box.top() + inner, m_box.width() - 2 * inner,
                   lineHeight);
    for (const QString& line : m_lines) {
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        lineRect.translate(0, lineHeight);
    }
}
