#pragma once

#include "inputs/input_container.h"
#include "model/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;
class TapBox;

/// Under what a comment stands: its server keys follow from it.
enum class CommentKind { Content, Post };

/// The keys of one kind of comment map.
struct CommentKeys {
    const char* id;
    const char* text;
    const char* time;
    const char* replies;
    const char* quoteText;
    static const CommentKeys& of(CommentKind kind);
};

/// The rules of a comment item that do not draw.
namespace CommentRules {
/// The sub-replies under "comments" (posts) or "items" (contents); empty when missing.
Json subReplies(const Json& comment, CommentKind kind);
/// The sub-replies shown in the item's box: all when at most three, else the first three.
Json shownReplies(const Json& comment, CommentKind kind);
/// The "more" line ("ckqbhf" with every "0" replaced by "reply_ct"); "" with three or fewer.
QString moreText(const Json& comment, CommentKind kind);
/// The author's name: "member"."nickname" for posts, "author" for contents.
QString authorName(const Json& comment, CommentKind kind);
/// The comment's id as text.
QString idText(const Json& comment, CommentKind kind);
/// The hint of a reply to `comment`: "hf" + "@" + its author's name.
QString replyHint(const Json& comment, CommentKind kind);
/// Before a like count is drawn: a liked comment whose count is 0 counts 1.
void settleLikeCount(Json& comment);
/// A successful like answer: the flag flips, the count follows it, never below 0.
void applyLike(Json& comment);
/// Whether "is_like" is 1.
bool isLiked(const Json& comment);
/// The like answer of the server: the flag becomes `liked`, the count follows when it changed.
void setLiked(Json& comment, bool liked);
/// The size of a comment's advert picture in a media width of `available`.
QSizeF advertSize(const Json& media, double available);
} // namespace CommentRules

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
