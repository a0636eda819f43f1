#pragma once

#include "lists/card_delegate.h"

#include <QString>

class QListView;

/// The painted row of a coin movement: what it was for and the signed number of coins (blue
/// income, red spending), then its description (up to five lines) beside its time.
class MineSpendingRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit MineSpendingRowDelegate(QListView* view);

    /// True for income ("type" 1).
    static bool isIncome(const Json& item);
    /// "+ 100" or "- 100".
    static QString movement(const Json& item);
    /// The "source_str", or the no-data text when there is none.
    static QString source(const Json& item);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
};
