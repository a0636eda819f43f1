#include "lists/card_delegate.h"

#include "lists/json_list_model.h"
#include "lists/refresh_list_view.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

CardDelegate::CardDelegate(QAbstractItemView* view) : QAbstractItemDelegate(view), m_view(view) {}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return;
    painter->save();
    paintCard(painter, QRect(option.rect.topLeft(), QSize(cardWidth(), option.rect.height())),
              *item, index);
    painter->restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = cardWidth();
    const auto* model = qobject_cast<const JsonListModel*>(index.model());
    if (!model)
        return {width, 0};
    const int cached = model->cachedHeight(index.row(), width);
    if (cached >= 0)
        return {width, cached};
    const JsonListModel::Item item = model->item(index.row());
    const int height = item ? cardHeight(*item, width) : 0;
    model->setCachedHeight(index.row(), width, height);
    return {width, height};
}

int CardDelegate::cardWidth() const {
    // Measured as if the scroll bar were always there, so that its coming and going does not
    // make every row be measured again. Asked once per row in a layout: kept per viewport width.
    const int viewportWidth = m_view->viewport()->width();
    const QScrollBar* bar = m_view->verticalScrollBar();
    const bool barShown = bar->isVisibleTo(m_view);
    if (viewportWidth == m_viewportWidth && barShown == m_barShown)
        return m_cardWidth;
    m_viewportWidth = viewportWidth;
    m_barShown = barShown;
    // The width the list measured the row at.
    m_cardWidth = RefreshListView::rowWidth(m_view);
    return m_cardWidth;
}
