#pragma once

#include "cards/card_text.h"
#include "lists/card_delegate.h"
#include "model/json.h"

#include <QRectF>

class QListView;
class NetImagePainter;

/// The rows of the replied comments: the replier's picture, name and reply (after "@" and the
/// name replied to when the reply answers a reply), the box of the content it belongs to, whose
/// tap opens that content, and the content's date relative to now.
class MineReplyRowDelegate : public CardDelegate {
    Q_OBJECT
public:
    /// `isPosts`: a tap on the content box opens the post page, otherwise the article page.
    MineReplyRowDelegate(QListView* view, bool isPosts);

    struct Layout {
        QRectF picture;
        QRectF author;
        QRectF prefix;
        QString prefixText;
        double textIndent = 0;
        CardText::Lines text;
        QRectF textBox;
        QRectF box;
        CardText::Lines title;
        QRectF date;
        QRectF divider;
        double height = 0;
    };
    static Layout layout(const Json& item, double width);
    /// "@" + "reply_author" + two spaces when "parent" is not 0; empty otherwise.
    static QString prefixOf(const Json& item);
    /// The route of the content box: "/hometopicdetailpage/" or "/homecontentdetailpage/" + cid.
    static QString contentRoute(const Json& item, bool isPosts);
    /// The content's "created" relative to now; empty for a missing or zero date.
    static QString dateText(const Json& item);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool m_isPosts;
    NetImagePainter* m_pictures;
};
