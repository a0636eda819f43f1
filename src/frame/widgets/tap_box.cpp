/*
 * Turns a left-button press followed by a release inside the widget into the tapped signal and
 * then the stored action.
 */
#include "widgets/tap_box.h"

#include <QMouseEvent>

TapBox::TapBox(QWidget* parent) : QWidget(parent) {}

TapBox::TapBox(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void TapBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void TapBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    // Cleared before the position is tested, so a release outside ends the press too.
    m_pressed = false;
    event->accept();
    if (!rect().contains(event->position().toPoint()))
        return;
    // The action may close the page this area stands on: copy it first.
    const auto action = m_onTap;
    emit tapped();
    if (action)
        action();
}
