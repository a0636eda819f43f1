#pragma once

#include "lists/card_delegate.h"

#include <QColor>
#include <QGradientStops>
#include <QString>

class QListView;

/// The ranked rows of a ranking list: the card tinted by rank, the rank badge, the view count,
/// the title, and a line of author, date, categories and comment count. A tap opens the item's
/// page by its type.
class RankRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit RankRowDelegate(QListView* view);

    /// The card's tint (left to right) and the badge's fill for `rank` (from 1).
    static QGradientStops tintOf(int rank);
    static QGradientStops badgeOf(int rank);
    /// The view count's colour: red for the first three.
    static QColor countColor(int rank);
    /// The grey line under the title.
    static QString metaLine(const Json& item);
    /// The route a tap opens; empty for a type that opens nothing.
    static QString routeOf(const Json& item);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
