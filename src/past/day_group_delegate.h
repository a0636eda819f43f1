#pragma once

#include "cards/news_card.h"
#include "lists/card_delegate.h"

class NetImagePainter;
class QListView;

/// One day of the archive per row: the day's heading over its article cards.
class DayGroupDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit DayGroupDelegate(QListView* view);

    int cardHeight(const Json& group, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& group,
                   const QModelIndex& index) const override;
    /// The item of the card at `y` (from the row's top) of `group`; null for the heading or gaps.
    const Json* itemAt(const Json& group, int width, double y) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    double headingHeight() const;

    NewsCardOptions m_cards;
    NetImagePainter* m_pictures;
};
