#pragma once

#include "lists/card_delegate.h"

#include <QColor>
#include <QString>

class QListView;

/// A bill of the contribution income: a withdrawal step (kinds 0, 1 and 6) with its
/// description and the signed amount, or a royalty earned with its title, tag pill and amount.
class MineIncomeBillDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit MineIncomeBillDelegate(QListView* view);

    /// The record's kind: the "status" of its "snapshot_data", 0 when absent or not an integer.
    static qint64 kindOf(const Json& record);
    static bool isWithdrawalStep(qint64 kind) { return kind == 0 || kind == 1 || kind == 6; }
    /// The first line: the step's description ("zwsj" when absent) or the royalty's title.
    static QString headline(const Json& record);
    /// The tag pill of a royalty: "tgqy", a blank and the tags joined by "#".
    static QString tagLine(const Json& record);
    /// The amount line at the right of the last row.
    static QString amountLine(const Json& record);
    static QColor amountColor(const Json& record);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
};
