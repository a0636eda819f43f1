#pragma once

#include "comments/comment_rules.h"
#include "inputs/input_container.h"
#include "model/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;
class TapBox;

/// How a host builds its comment items.
struct CommentItemOptions {
    CommentKind kind = CommentKind::Content;
    /// The item stands in a replies sheet: no sub-reply box.
    bool isSecond = false;
    /// The head comment of a replies sheet: a space and a divider close it.
    bool isFirst = false;
    /// The content id or post id of the thread.
    QString id;
    /// Asks the host to reply (hint, comment id); an empty hint leaves reply mode.
    std::function<void(const QString& hint, const QString& commentId)> onReply;
    /// The host's input-panel toggle; taps that leave the comment run only when it was closed.
    InputToggle inputToggle;
    /// Opens the replies sheet of the comment.
    std::function<void(const std::shared_ptr<Json>& comment, const QString& id)> onMore;
    /// The width of the media block; 0: the item's own width less the body's indent.
    double mediaWidth = 0;
};

/// One comment under a content or a post: the author row with the like control, the text, the
/// quoted comment, the post comment's media, the time and reply chip, and up to three
/// sub-replies with the "more" line. The comment map is shared with the host's list; a like
/// changes it in place.
class CommentItem : public QWidget {
    Q_OBJECT
public:
    CommentItem(std::shared_ptr<Json> comment, CommentItemOptions options,
                QWidget* parent = nullptr);

    /// Shows another comment (or the same one changed).
    void setComment(std::shared_ptr<Json> comment);
    /// The width of the media block of the comments shown from now on (0: follow the item).
    void setMediaWidth(double width);
    /// The width the media block is laid out for.
    double mediaWidth() const;
    const std::shared_ptr<Json>& comment() const { return m_comment; }
    const CommentItemOptions& options() const { return m_options; }

    /// The like control's tap: sends the like; a successful answer flips it, in this item's map
    /// and in every open list that shows the comment.
    void like();
    /// A tap on the body: opens the comment's advert, or asks to reply.
    void tapBody();
    /// A tap on the "more" line.
    void tapMore();
    /// A tap on a user's name or avatar.
    void jumpCenterPage(qint64 aff);

    QLabel* likeCount() const { return m_likeCount; }
    /// The like control, the avatar and the "more" line, where they stand in the item.
    QWidget* likeControl() const { return m_likeControl; }
    QWidget* avatar() const { return m_avatar; }
    TapBox* moreLine() const { return m_more; }
    int shownReplyCount() const { return m_shownReplies; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* headRow();
    QWidget* quote();
    QWidget* media();
    QWidget* replyBox();
    QWidget* footer();
    bool leaveAllowed();

    std::shared_ptr<Json> m_comment;
    CommentItemOptions m_options;
    QVBoxLayout* m_layout;
    QLabel* m_likeCount = nullptr;
    QWidget* m_likeControl = nullptr;
    QWidget* m_avatar = nullptr;
    TapBox* m_more = nullptr;
    int m_shownReplies = 0;
    bool m_hasMedia = false;
    double m_builtMediaWidth = 0;
};
