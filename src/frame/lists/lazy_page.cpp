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
    m_content = m_factory ? m_factory() : nullptr;
    if (m_content) {
        layout()->addWidget(m_content);
        emit contentMade(m_content);
    }
    onActivate();
}

void LazyPage::release() {
    if (!m_made)
        return;
    m_made = false;
    if (!m_content)
        return;
    // Later, not now: the page may be let go from inside an event that one of its own widgets
    // is handling. Hidden and out of the page at once, it shows nothing in the meantime.
    QWidget* content = m_content;
    m_content = nullptr;
    layout()->removeWidget(content);
    content->hide();
    content->setParent(nullptr);
    content->deleteLater();
}

void LazyPage::showOnly(const QList<LazyPage*>& pages, int index) {
    if (index < 0 || index >= pages.size())
        return;
    for (int i = 0; i < pages.size(); ++i)
        if (i != index)
            pages.at(i)->release();
    pages.at(index)->activate();
}

void LazyPage::activateAt(const QList<LazyPage*>& pages, int index) {
    if (index >= 0 && index < pages.size())
        pages.at(index)->activate();
}
