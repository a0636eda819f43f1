#include "lists/lazy_page.h"

#include <QVBoxLayout>

LazyPage::LazyPage(Factory factory, QWidget* parent)
    : QWidget(parent), m_factory(std::move(factory)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void LazyPage::activate() {
    if (m_made)
        return;
    m_made = true;
    Factory factory = std::move(m_factory);
    m_factory = nullptr;
    m_content = factory ? factory() : nullptr;
    if (!m_content)
        return;
    layout()->addWidget(m_content);
    emit activated(m_content);
}
