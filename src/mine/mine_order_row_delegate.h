#pragma once

#include "lists/card_delegate.h"

#include <QRect>
#include <QString>

class QListView;

/// The painted row of an order record: the order number with its copy control, a divider, the
/// description with the amount, and the time with the state. A tap on the copy control puts
/// the order number label on the clipboard.
class MineOrderRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit MineOrderRowDelegate(QListView* view);

    /// The label copied and shown: the order number text, "：" and the record's "id".
    static QString orderLabel(const Json& item);
    /// Where the copy control lies in a row drawn in `rect`.
    QRect copyRect(const QRect& rect, const Json& item) const;

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
