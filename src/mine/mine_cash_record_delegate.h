#pragma once

#include "lists/card_delegate.h"

#include <QColor>
#include <QString>

class QListView;

/// The withdrawal record row: the time of the last change, the state in words (blue for a
/// completed withdrawal) and the amount, in three equal columns over a divider.
class MineCashRecordDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit MineCashRecordDelegate(QListView* view);

    /// The state's colour: blue when it is exactly "成功", grey otherwise.
    static QColor stateColor(const Json& record);

    int cardHeight(const Json& item, int width) const override;
    bool uniformHeights() const override { return true; }
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
};
