#pragma once

#include "views/card_item_model.h"
#include "views/news_card.h"
#include "views/post_card.h"

#include <QHash>
#include <QStyledItemDelegate>

class QListView;

/// Paints the article or post card of each item of a `CardItemModel` and acts on taps. Size
/// hints are kept per item and width until the item changes or the list is reset.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { News, Post };

    CardDelegate(Kind kind, QObject* parent = nullptr);

    void setNewsOptions(const NewsCardOptions& options);
    void setPostOptions(const PostCardOptions& options);
    Kind kind() const { return m_kind; }

    /// Sets up `view` to show `model` through this delegate: per-pixel scrolling, no selection,
    /// article cards of the column layout two to a row.
    void attach(QListView* view, CardItemModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Size hints worked out since the last reset (tests).
    int cachedSizes() const { return int(m_sizes.size()); }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Cached {
        int width = 0;
        QSize size;
    };
    int viewWidth(const QStyleOptionViewItem& option) const;
    bool columnCard(const Json& item) const;
    /// Where the card sits inside its cell: column cards keep the list's margin at the outer edge.
    QPointF cardOrigin(const QStyleOptionViewItem& option, const Json& item,
                       double cardWidth) const;
    NewsCard::Layout newsLayout(const Json& item, int viewWidth) const;

    Kind m_kind;
    NewsCardOptions m_news;
    PostCardOptions m_post;
    QListView* m_view = nullptr;
    mutable QHash<const Json*, Cached> m_sizes;
};
