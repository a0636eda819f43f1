/*
 * Keeps the list's items and their measured heights in one vector of rows and tells the attached
 * views of each change to the rows through Qt's begin and end calls. Items are recognised by the
 * address of their `Json`, not by content. The height cache is mutable, so it can be filled
 * through a const model.
 */
#include "lists/json_list_model.h"

JsonListModel::JsonListModel(QObject* parent) : QAbstractListModel(parent) {}

int JsonListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JsonListModel::data(const QModelIndex& index, int role) const {
    if (role != ItemRole || !index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    return QVariant::fromValue(m_rows[size_t(index.row())].item);
}

JsonListModel::Item JsonListModel::item(int row) const {
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    return m_rows[size_t(row)].item;
}

JsonListModel::Item JsonListModel::itemOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const JsonListModel*>(index.model());
    return model ? model->item(index.row()) : nullptr;
}

QList<JsonListModel::Item> JsonListModel::items() const {
    QList<Item> out;
    out.reserve(qsizetype(m_rows.size()));
    for (const Row& row : m_rows)
        out.append(row.item);
    return out;
}

std::vector<JsonListModel::Row> JsonListModel::rowsOf(std::vector<Json> items) {
    std::vector<Row> rows;
    rows.reserve(items.size());
    // Each item gets its own allocation, so its address stays the same when the vector of rows
    // grows or closes a gap.
    for (Json& item : items)
        rows.push_back({std::make_shared<Json>(std::move(item))});
    return rows;
}

void JsonListModel::replace(std::vector<Json> rows) {
    beginResetModel();
    m_rows = rowsOf(std::move(rows));
    endResetModel();
}

void JsonListModel::append(std::vector<Json> rows) {
    // Without this the range below would end before it starts, which `beginInsertRows` does not
    // allow.
    if (rows.empty())
        return;
    std::vector<Row> added = rowsOf(std::move(rows));
    const int first = int(m_rows.size());
    // The last row is inclusive: 15 rows added to 20 are announced as 20 to 34.
    beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    endInsertRows();
}

void JsonListModel::clear() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void JsonListModel::remove(int row) {
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

int JsonListModel::rowOf(const Json* item) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].item.get() == item)
            return int(i);
    }
    return -1;
}

void JsonListModel::itemChanged(const Json* item) {
    const int row = rowOf(item);
    if (row < 0)
        return;
    // Clearing the width is enough, as `cachedHeight` gives a height only when the width matches;
    // it must happen before the signal, since a view may measure again while handling it.
    m_rows[size_t(row)].width = -1;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

int JsonListModel::cachedHeight(int row, int width) const {
    if (row < 0 || row >= int(m_rows.size()))
        return -1;
    const Row& r = m_rows[size_t(row)];
    // One width is kept per row: a row measured at 300 and asked at 320 gives -1.
    return r.width == width ? r.height : -1;
}

void JsonListModel::forgetHeights() const {
    for (const Row& row : m_rows)
        row.width = -1;
}

void JsonListModel::setCachedHeight(int row, int width, int height) const {
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)].width = width;
    m_rows[size_t(row)].height = height;
}
