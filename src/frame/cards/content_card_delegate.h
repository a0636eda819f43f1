#pragma once

#include "cards/news_card.h"
#include "cards/post_card.h"
#include "lists/card_delegate.h"
#include "lists/json_list_model.h"

class QListView;
class NetImagePainter;

/// Paints the article or post card of each row of a `JsonListModel` and acts on taps. Article
/// cards of the column layout stand two to a row.
class ContentCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    enum class Kind { News, Post };

    ContentCardDelegate(Kind kind, QListView* view);

    void setNewsOptions(const NewsCardOptions& options);
    void setPostOptions(const PostCardOptions& options);
    Kind kind() const { return m_kind; }

    /// Shows `model` in a plain view through this delegate, with the settings of the frame's
    /// lists (per-pixel scrolling, no selection) and `prepareView`. A `PagedListWidget` needs
    /// none of it.
    void attach(JsonListModel* model);
    /// A wheel step of 24 units, a thin bar, the tap cursor; article cells flow in rows.
    void prepareView(QListView* view) override;

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool columnCard(const Json& item) const;
    /// Where a column card sits in its cell: the list's margin stays at the outer edge.
    QPointF cardOrigin(const QRect& cell, const Json& item, double cardWidth) const;
    NewsCard::Layout newsLayout(const Json& item, int width) const;

    Kind m_kind;
    NewsCardOptions m_news;
    PostCardOptions m_post;
    QListView* m_list;
    NetImagePainter* m_pictures;
};
