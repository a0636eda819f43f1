/*
 * Watches a single widget through an event filter and turns its focus-in and focus-out events into
 * one signal, so that several owners can share the focus of one field.
 */
#include "inputs/focus_node.h"

#include <QEvent>

FocusNode::FocusNode(QObject* parent) : QObject(parent) {}

void FocusNode::attach(QWidget* field) {
    if (m_field == field)
        return;
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    if (field)
        field->installEventFilter(this);
}

bool FocusNode::hasFocus() const {
    return m_field && m_field->hasFocus();
}

void FocusNode::requestFocus() {
    if (!m_field)
        return;
    m_field->setFocus(Qt::OtherFocusReason);
}

void FocusNode::unfocus() {
    if (m_field && m_field->hasFocus())
        m_field->clearFocus();
}

bool FocusNode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn)
            emit focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            emit focusChanged(false);
    }
    // The event goes on unconsumed, so the field still handles its own focus change.
    return QObject::eventFilter(watched, event);
}
