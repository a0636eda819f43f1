#pragma once

#include "model/json.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

/// The items of a card list. Each item is held by shared pointer, so that appending a page or
/// reloading never moves an item a card or a pending callback still refers to.
class CardItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Item = std::shared_ptr<Json>;
    /// The role under which `data` gives the item (a `CardItemModel::Item`).
    static constexpr int ItemRole = Qt::UserRole + 1;

    explicit CardItemModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Replaces every item by the entries of `items` (a JSON list).
    void reset(const Json& items);
    /// Appends the entries of `items` (a JSON list), as a load-more does.
    void append(const Json& items);
    Item itemAt(int row) const;
    /// The row of `item` now; -1 when the list no longer holds it.
    int rowOf(const Json* item) const;
    /// Tells the views that `item` changed, when the list still holds it.
    void itemChanged(const Json* item);

    static Item itemOf(const QModelIndex& index);

private:
    std::vector<Item> m_items;
};

Q_DECLARE_METATYPE(CardItemModel::Item)
