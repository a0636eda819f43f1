#pragma once

#include "lists/card_delegate.h"

#include <QColor>
#include <QString>

class QListView;

/// The income record row: the nickname and the signed amount, then the description and the
/// time, over an inset divider.
class MineEarnRecordDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit MineEarnRecordDelegate(QListView* view);

    /// "+" and the amount for "type" 1, "-" for 2, the amount alone otherwise.
    static QString amountText(const Json& record);
    /// Blue for "type" 1, red otherwise.
    static QColor amountColor(const Json& record);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
};
