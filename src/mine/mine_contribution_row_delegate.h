#pragma once

#include "cards/card_text.h"
#include "lists/card_delegate.h"
#include "model/json.h"

#include <QRectF>

class QListView;
class NetImagePainter;

/// The items of one tab of my contributions: the picture, the title and the date, the royalty
/// on the tab awaiting review, and the review line (the stage, or the reason of a rejection) on
/// the tabs awaiting review and rejected. Only a published item opens its article.
class MineContributionRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    /// `status`: the review status of the tab (2 published, 3 awaiting release, 0 awaiting
    /// review, 1 rejected).
    MineContributionRowDelegate(QListView* view, qint64 status);

    struct Layout {
        QRectF picture;
        QRectF title;
        CardText::Lines titleLines;
        QRectF date;
        QRectF review;
        double height = 0;
    };
    static Layout layout(const Json& item, double width, qint64 status);
    /// "gfsy" + "：" + income + " RMB" on the tab of status 0; empty on the others.
    static QString royaltyText(const Json& item, qint64 status);
    /// The red part of the review line: "dsh" (status 0) or the reason (status 1); empty on the
    /// other tabs, which have no review line.
    static QString reviewText(const Json& item, qint64 status);
    /// "/homecontentdetailpage/" + cid on the published tab; empty on the others.
    static QString routeOf(const Json& item, qint64 status);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    qint64 m_status;
    NetImagePainter* m_pictures;
};
