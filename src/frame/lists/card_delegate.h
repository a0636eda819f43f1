#pragma once

#include "model/json.h"

#include <QAbstractItemDelegate>

class QAbstractItemView;
class QListView;

/// The painted card of one row of a `JsonListModel`: a screen says how high a card is at a
/// width and how it is drawn; the height is measured once per row and width and kept in the
/// model.
class CardDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    /// Measures cards at the width of `view`'s viewport.
    explicit CardDelegate(QAbstractItemView* view);

    /// The height of the card of `item` at `width`.
    virtual int cardHeight(const Json& item, int width) const = 0;
    /// Draws the card of `item` into `rect`.
    virtual void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                           const QModelIndex& index) const = 0;
    /// True when every card has the same height, so that the list can measure one for all.
    virtual bool uniformHeights() const { return false; }
    /// Sets what this delegate's cards ask of the view beyond a list's own settings (a flow, a
    /// scroll step, a cursor). `PagedListWidget` calls it once the delegate paints its view.
    virtual void prepareView(QListView* view) { Q_UNUSED(view); }
    /// True when a tap at `point` (in the viewport) on the card of `index` lands on a part of
    /// the card that takes it; false where the card leaves the tap to the list around it, as a
    /// tap on the list's blank content. A card takes all its taps unless it says otherwise.
    virtual bool takesTapAt(const QModelIndex& index, const QPoint& point) {
        Q_UNUSED(index);
        Q_UNUSED(point);
        return true;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QAbstractItemView* view() const { return m_view; }
    /// The width cards are measured and drawn at: the viewport less the vertical scroll bar,
    /// whether it shows or not.
    int cardWidth() const;

private:
    QAbstractItemView* m_view;
    mutable int m_viewportWidth = -1;
    mutable bool m_barShown = false;
    mutable int m_cardWidth = 0;
};
