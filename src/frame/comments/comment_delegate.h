#pragma once

#include "comments/comment_item.h"
#include "lists/card_delegate.h"
#include "lists/json_list_model.h"

#include <QPersistentModelIndex>

class NetImagePainter;
class RefreshListView;

/// Draws each comment of a `JsonListModel` as its `CommentItem` looks, without a widget per row:
/// one item, never shown, is handed each row's comment and drawn into the row, and a second one
/// takes the taps, so that a click on a row reaches the part of the item under it (the like
/// control, the avatar, a name, a link, the "more" line, the body). A new page adds rows; the rows
/// already there are neither built nor measured again.
class CommentDelegate : public CardDelegate {
    Q_OBJECT
public:
    /// `options` are those of every row (kind, callbacks); `side` the space left and right of
    /// each comment.
    CommentDelegate(RefreshListView* view, CommentItemOptions options, int side = 0);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;

    /// The item that takes the taps, showing row `index` as it is drawn, and where it stands in
    /// the viewport; null for a row that is not in the model.
    CommentItem* itemAt(const QModelIndex& index, QRect* where = nullptr);
    /// Only the parts of a comment with taps of their own take a tap (its body, the avatar, the
    /// like, the names and texts of its sub-replies); its author's name, its padding and the
    /// sub-reply box around its lines leave it to the list.
    bool takesTapAt(const QModelIndex& index, const QPoint& point) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    /// Shows `comment` in `item` at `width`, with every part in its place.
    void prepare(CommentItem* item, std::shared_ptr<Json> comment, int width) const;

    RefreshListView* m_list;
    CommentItemOptions m_options;
    int m_side;
    NetImagePainter* m_pictures;
    // Parent of the two items: never shown, so that they stay off screen while their parts lie
    // out, draw and take clicks as a shown item's would.
    QWidget* m_holder;
    CommentItem* m_paint;
    CommentItem* m_tap;
    // What `m_paint` shows, to skip building it again for the same row; forgotten when a row
    // changes.
    mutable const Json* m_painted = nullptr;
    mutable int m_paintedWidth = -1;
    QPersistentModelIndex m_pressed;
};
