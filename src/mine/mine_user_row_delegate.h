#pragma once

#include "lists/card_delegate.h"
#include "model/json.h"

#include <QRectF>

#include <functional>
#include <memory>

class QListView;
class NetImagePainter;

/// The rows of the follows and subscriptions lists: the avatar, the nickname (cut with an
/// ellipsis), the verified mark and the VIP badge, and on the follows list the unfollow pill at
/// the right end. A tap on the avatar opens the user's centre.
class MineUserRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    /// Runs for a tap on a row's pill, with the row's item.
    using OnPill = std::function<void(const std::shared_ptr<Json>& item)>;

    /// Without `onPill` the rows have no pill.
    MineUserRowDelegate(QListView* view, OnPill onPill = {});

    struct Layout {
        QRectF avatar;
        QRectF name;
        QRectF verified;
        QRectF vip;
        QRectF pill;
    };
    /// Where the parts of the row of `item` stand in a row `width` wide, from its top left.
    static Layout layout(const Json& item, double width, bool withPill);
    /// The pill's text: "quxao" followed by "guanz".
    static QString pillText();

    bool uniformHeights() const override { return true; }
    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    OnPill m_onPill;
    NetImagePainter* m_pictures;
};
