/*
 * Becomes a keep-alive page through PageViewMixin::wrap, which also lays out the child.
 */
#include "lists/page_cache_mixin.h"

#include "lists/pageviewmixin.h"

PageCacheMixin::PageCacheMixin(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    PageViewMixin::wrap(this, child);
}
