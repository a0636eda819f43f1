/*
 * Slides a content widget sideways and tells drags from clicks. A press records the pointer and
 * the current offset, moves beyond the drag threshold change m_offset, and the release snaps the
 * row open or shut or, without a drag, counts as a click. m_offset alone holds the position, from
 * 0 (shut) to minus paneWidth() (fully open), and place() has to follow each change to clamp it
 * and lay out content and pane.
 */
#include "mine/mine_swipe_row.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// The red delete mark of the pane, a bin 30 units high on a transparent ground.
class DeleteMark : public QAbstractButton {
public:
    DeleteMark() {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(wi(44), wi(44));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = w(30);
        const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
        const QColor red = QColor::fromRgba(StyleTheme::red246Color);
        // At s = 30 the stroke is 2.5 wide; below s = 18 the floor of 1.5 applies.
        QPen pen(red, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double l = box.left(), t = box.top();
        p.drawLine(QPointF(l + s * 0.15, t + s * 0.25), QPointF(l + s * 0.85, t + s * 0.25));
        p.drawLine(QPointF(l + s * 0.4, t + s * 0.12), QPointF(l + s * 0.6, t + s * 0.12));
        QPainterPath bin;
        bin.moveTo(l + s * 0.24, t + s * 0.3);
        bin.lineTo(l + s * 0.3, t + s * 0.9);
        bin.lineTo(l + s * 0.7, t + s * 0.9);
        bin.lineTo(l + s * 0.76, t + s * 0.3);
        p.drawPath(bin);
        p.drawLine(QPointF(l + s * 0.43, t + s * 0.42), QPointF(l + s * 0.43, t + s * 0.78));
        p.drawLine(QPointF(l + s * 0.57, t + s * 0.42), QPointF(l + s * 0.57, t + s * 0.78));
    }
};

} // namespace

MineSwipeRow::MineSwipeRow(QWidget* content, std::function<void()> onTap,
                           std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_content(content), m_onTap(std::move(onTap)), m_action(std::move(action)) {
    m_pane = new QWidget(this);
    auto* row = new QHBoxLayout(m_pane);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new DeleteMark;
    m_button->setObjectName(QStringLiteral("swipeAction"));
    row->addWidget(m_button, 0, Qt::AlignCenter);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        close();
        if (m_action)
            m_action();
    });
    m_content->setParent(this);
    // The row reads the drags and taps over the content itself.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_content->raise();
    // The height is taken from the content once, here; place() later stretches the content to the
    // row, so a change in the content's own size hint is not followed.
    setFixedHeight(m_content->height() > 0 ? m_content->height() : m_content->sizeHint().height());
    place();
}

QSize MineSwipeRow::sizeHint() const {
    return {m_content->sizeHint().width(), height()};
}

void MineSwipeRow::close() {
    m_offset = 0;
    place();
}

void MineSwipeRow::place() {
    const int pane = paneWidth();
    // A 300-pixel row has a pane of 150, so an offset of -200 becomes -150 and the pane fills 150
    // to 300. Resizing comes here too and pulls an open offset in when the pane shrinks.
    m_offset = std::clamp(m_offset, -pane, 0);
    m_content->setGeometry(m_offset, 0, width(), height());
    // The pane moves in with the content, attached to its right edge.
    m_pane->setGeometry(width() + m_offset, 0, pane, height());
    m_pane->setVisible(m_offset < 0);
}

void MineSwipeRow::resizeEvent(QResizeEvent*) {
    place();
}

void MineSwipeRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressX = int(event->position().x());
    m_pressOffset = m_offset;
}

void MineSwipeRow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const int dx = int(event->position().x()) - m_pressX;
    // Small jitters stay a click; once a drag has begun, coming back near the start still moves
    // the row.
    if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Counted from the offset at the press, so an open row can be dragged shut without a jump.
    m_offset = m_pressOffset + dx;
    place();
}

void MineSwipeRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // With a pane of 150 the limit is -75: -80 opens to -150, -60 goes back to 0.
        m_offset = m_offset <= -paneWidth() / 2 ? -paneWidth() : 0;
        place();
        return;
    }
    if (m_offset < 0) {
        close();
        return;
    }
    if (rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
