/*
 * Makes the page's state on the first show or explicit mount, whichever comes first, and takes it
 * through its first steps; the destructor ends it.
 */
#include "page/base_widget.h"

#include "page/base_widget_state.h"

#include <QVBoxLayout>

BaseWidget::BaseWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

BaseWidget::~BaseWidget() {
    // The state is still whole here: its page-specific part is destroyed after its last hook.
    if (m_state) {
        m_state->dispose();
        delete m_state;
    }
}

void BaseWidget::mount() {
    if (m_state || m_mounting)
        return;
    // While cState runs, m_state is still null; this flag alone stops a nested mount from making a
    // second state.
    m_mounting = true;
    m_state = cState();
    if (m_state) {
        m_state->m_widget = this;
        layout()->addWidget(m_state);
        m_state->show();
        m_state->initState();
        m_state->didChangeDependencies();
        m_state->build();
    }
    m_mounting = false;
}

void BaseWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mount();
}
