/*
 * Moves a row wider than its view by setting the value of the hidden horizontal scroll bar. setRow
 * puts this object as an event filter on the row and the widgets below it, so a press on a part of
 * the row is seen here before that part gets it. The press stores its point and the bar's value,
 * moves are measured from those two, and the release is kept from the part when a drag took place.
 * Wheel turns go through wheelEvent instead.
 */
#include "widgets/sideways_scroll_area.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->installEventFilter(this);
}

void SidewaysScrollArea::setRow(QWidget* row) {
    setWidget(row);
    if (row)
        watch(row);
}

// Goes down the whole widget tree below the object; an object that is no widget ends its branch.
// Qt moves a filter installed twice instead of running it twice, so watching a part again does no
// harm.
void SidewaysScrollArea::watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool SidewaysScrollArea::wheelMoves(int delta) {
    QScrollBar* bar = horizontalScrollBar();
    if (delta == 0 || bar->maximum() <= bar->minimum())
        return false;
    // A turn away from the user (a positive delta) moves towards the start of the row.
    return delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool byPixels = !pixels.isNull();
    const QPoint delta = byPixels ? pixels : angle;
    // The longer axis counts and x wins a tie: (0, 120) gives 120, (-30, 10) gives -30.
    const int along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    if (!wheelMoves(along)) {
        m_wheelRest = 0;
        event->ignore();
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    double step = along;
    if (!byPixels)
        step = along / 120.0 * QApplication::wheelScrollLines() * bar->singleStep();
    step += m_wheelRest;
    // The bar takes whole numbers, so the fraction waits for the next turn: 2.5 moves by 2 and
    // leaves 0.5, and another 2.5 then moves by 3.
    const int whole = int(step);
    m_wheelRest = step - whole;
    bar->setValue(bar->value() - whole);
    event->accept();
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        if (watched != viewport())
            watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        m_pressAt = mouse->globalPosition().toPoint();
        m_pressValue = horizontalScrollBar()->value();
        // A press on the row's own ground is the start of a drag, not something for behind.
        if (watched == viewport())
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        // Measured from the press, not from the last move: pressed at value 100 and pulled 30 to
        // the left, the bar goes to 130.
        const QPoint moved = mouse->globalPosition().toPoint() - m_pressAt;
        if (!m_dragging && moved.manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            horizontalScrollBar()->setValue(m_pressValue - moved.x());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        // The drag ends here: the part it started on takes no tap.
        if (dragged || watched == viewport())
            return true;
        break;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
