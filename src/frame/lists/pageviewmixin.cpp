/*
 * Marks keep-alive pages by a dynamic property, not by type, so keepsAlive recognises whatever
 * widget went through wrap.
 */
#include "lists/pageviewmixin.h"

#include <QVBoxLayout>

namespace {

constexpr char kKeepAlive[] = "vexaKeepAlive";

} // namespace

PageViewMixin::PageViewMixin(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    wrap(this, child);
}

bool PageViewMixin::keepsAlive(const QWidget* page) {
    // A null page or an unset property gives false.
    return page && page->property(kKeepAlive).toBool();
}

void PageViewMixin::wrap(QWidget* wrapper, QWidget* child) {
    wrapper->setProperty(kKeepAlive, true);
    // The wrapper must not have a layout yet.
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}
