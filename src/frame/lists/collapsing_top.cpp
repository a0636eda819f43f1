/*
 * Stacks a top widget over a body and lets the wheel slide the top away before the list in the
 * body scrolls. The shared state is m_collapsed, the pixels hidden: the event filter changes it
 * through setCollapsed, and place turns it into geometry. A list takes part only after watch has
 * put the filter on its viewport.
 */
#include "lists/collapsing_top.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CollapsingTop::CollapsingTop(QWidget* top, QWidget* body, int spacing, QWidget* parent)
    : QWidget(parent), m_top(top), m_body(body), m_spacing(spacing) {
    m_top->setParent(this);
    m_body->setParent(this);
    m_top->installEventFilter(this);
    m_top->show();
    m_body->show();
}

void CollapsingTop::watch(QAbstractScrollArea* list) {
    if (!list || m_lists.contains(list))
        return;
    m_lists << list;
    list->viewport()->installEventFilter(this);
}

int CollapsingTop::topExtent() const {
    const int height =
        m_top->hasHeightForWidth() ? m_top->heightForWidth(width()) : m_top->sizeHint().height();
    // The spacing counts as part of the extent, so a full collapse hides the gap too. A size hint
    // of -1, from a widget without a layout, counts as 0.
    return std::max(0, height) + m_spacing;
}

QAbstractScrollArea* CollapsingTop::shownList() const {
    for (const auto& list : m_lists)
        if (list && list->isVisible())
            return list;
    return nullptr;
}

void CollapsingTop::setCollapsed(int collapsed) {
    collapsed = std::clamp(collapsed, 0, topExtent());
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    place();
}

void CollapsingTop::place() {
    const int extent = topExtent();
    // The top may have shrunk since the last call. With extent 210, spacing 10 and 60 collapsed,
    // the top spans -60 to 140 and the body starts at 150.
    m_collapsed = std::min(m_collapsed, extent);
    m_top->setGeometry(0, -m_collapsed, width(), extent - m_spacing);
    const int bodyTop = extent - m_collapsed;
    m_body->setGeometry(0, bodyTop, width(), std::max(0, height() - bodyTop));
}

void CollapsingTop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool CollapsingTop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_top && event->type() == QEvent::LayoutRequest) {
        place();
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    QAbstractScrollArea* list = shownList();
    // The wheel's turn in pixels, as the list would scroll by it.
    double pixels = wheel->pixelDelta().y();
    // Plain mouse wheels report only angles, 120 per notch: one notch down at 3 lines and step 20
    // gives -60 pixels.
    if (wheel->pixelDelta().isNull()) {
        const int step = list ? list->verticalScrollBar()->singleStep() : 20;
        pixels = wheel->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * step;
    }
    const int turn = int(std::lround(pixels));
    // A downward turn is negative, so subtracting it collapses further. The whole event is
    // consumed, even when the clamp uses only part of it.
    if (turn < 0 && m_collapsed < topExtent()) {
        setCollapsed(m_collapsed - turn);
        return true;
    }
    const bool listAtTop =
        !list || list->verticalScrollBar()->value() <= list->verticalScrollBar()->minimum();
    if (turn > 0 && m_collapsed > 0 && listAtTop) {
        setCollapsed(m_collapsed - turn);
        return true;
    }
    // Over the top itself the rest of the turn goes to the list.
    if (watched == m_top && list && turn != 0) {
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->value() - turn);
        return true;
    }
    return false;
}
