/*
 * Keeps a list's JSON items as rows and tells the views when they are inserted, replaced or
 * changed. reset and append copy the entries they are given. From then on an item is identified by
 * its address, not its content, which is how itemChanged finds the row to announce.
 */
#include "views/card_item_model.h"

CardItemModel::CardItemModel(QObject* parent) : QAbstractListModel(parent) {}

int CardItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant CardItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != ItemRole)
        return {};
    return QVariant::fromValue(m_items[static_cast<size_t>(index.row())]);
}

void CardItemModel::reset(const Json& items) {
    beginResetModel();
    m_items.clear();
    // Anything but a list leaves the model empty.
    if (items.is_array())
        for (const Json& item : items)
            m_items.push_back(std::make_shared<Json>(item));
    endResetModel();
}

void CardItemModel::append(const Json& items) {
    // An empty page must return here, as its last row would come before its first. Two entries
    // added to three rows announce rows 3 to 4.
    if (!items.is_array() || items.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    for (const Json& item : items)
        m_items.push_back(std::make_shared<Json>(item));
    endInsertRows();
}

CardItemModel::Item CardItemModel::itemAt(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_items[static_cast<size_t>(row)];
}

int CardItemModel::rowOf(const Json* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void CardItemModel::itemChanged(const Json* item) {
    const int row = rowOf(item);
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

CardItemModel::Item CardItemModel::itemOf(const QModelIndex& index) {
    // An invalid index yields an empty QVariant and so a null item, which callers have to test
    // for.
    return index.data(ItemRole).value<Item>();
}
