#pragma once

#include "model/json.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <vector>

/// The rows of a list screen: the server's items, each held by shared pointer, so that a card or
/// a callback that keeps one keeps it valid whatever the list does later (a refresh, an appended
/// page). Each row also keeps its painted height for the width it was measured at.
class JsonListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Item = std::shared_ptr<Json>;
    /// The role under which `data` gives the row's `Item`.
    static constexpr int ItemRole = Qt::UserRole + 1;

    explicit JsonListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// The item of `row`; null outside the list.
    Item item(int row) const;
    /// The item of a row of any `JsonListModel`; null for another model or an invalid index.
    static Item itemOf(const QModelIndex& index);
    int size() const { return int(m_rows.size()); }
    QList<Item> items() const;

    /// Puts `rows` in place of every row (a new first page).
    void replace(std::vector<Json> rows);
    /// Adds `rows` after the last row, as inserted rows (a further page).
    void append(std::vector<Json> rows);
    void clear();
    /// Takes out row `row`; a row outside the list is ignored.
    void remove(int row);
    /// The row that holds `item`; -1 when none does.
    int rowOf(const Json* item) const;
    /// Tells the views that `item` changed in place: its row is measured and painted again.
    void itemChanged(const Json* item);

    /// The height measured for `row` at `width`; -1 when it has not been measured at it.
    int cachedHeight(int row, int width) const;
    /// Keeps the height of `row` at `width` until the row changes or another width is asked.
    void setCachedHeight(int row, int width, int height) const;
    /// Forgets every measured height: the cards are drawn at another scale.
    void forgetHeights() const;

private:
    struct Row {
        Item item;
        mutable int width = -1;
        mutable int height = -1;
    };
    static std::vector<Row> rowsOf(std::vector<Json> items);

    std::vector<Row> m_rows;
};
