/*
 * Reads and edits a comment's JSON map for the code that draws it. CommentKeys::of() picks the key
 * names by kind, and the id and sub-reply lookups go through it, so their callers pass only the
 * kind. The like functions change the caller's map in place and move "is_like" and "like_num"
 * together; the others only read.
 */
#include "comments/comment_rules.h"

#include "cards/card_fields.h"
#include "text/text_table.h"

using CardFields::at;

const CommentKeys& CommentKeys::of(CommentKind kind) {
    static const CommentKeys post{"id", "comment", "created_at", "comments", "comment"};
    static const CommentKeys content{"coid", "text", "created", "items", "text"};
    return kind == CommentKind::Post ? post : content;
}

namespace CommentRules {

Json subReplies(const Json& comment, CommentKind kind) {
    const Json& list = at(comment, CommentKeys::of(kind).replies);
    return list.is_array() ? list : Json::array();
}

Json shownReplies(const Json& comment, CommentKind kind) {
    Json all = subReplies(comment, kind);
    if (all.size() <= 3)
        return all;
    // Five replies give a new array of the first three. moreText() tests the same limit, so the
    // two must change together.
    return Json(all.begin(), all.begin() + 3);
}

QString moreText(const Json& comment, CommentKind kind) {
    if (subReplies(comment, kind).size() <= 3)
        return {};
    QString text = Utils::txt(QStringLiteral("ckqbhf"));
    text.replace(u'0', QString::number(CardFields::integer(comment, "reply_ct")));
    return text;
}

QString authorName(const Json& comment, CommentKind kind) {
    return kind == CommentKind::Post ? CardFields::text(at(comment, "member"), "nickname")
                                     : CardFields::text(comment, "author");
}

QString idText(const Json& comment, CommentKind kind) {
    return CardFields::text(comment, CommentKeys::of(kind).id);
}

QString replyHint(const Json& comment, CommentKind kind) {
    return Utils::txt(QStringLiteral("hf")) + u'@' + authorName(comment, kind);
}

void settleLikeCount(Json& comment) {
    if (CardFields::integer(comment, "is_like") == 1 &&
        CardFields::integer(comment, "like_num") == 0)
        comment["like_num"] = 1;
}

bool isLiked(const Json& comment) {
    return CardFields::integer(comment, "is_like") == 1;
}

// Repeating an answer changes nothing, so a map shared by two views counts one like once.
void setLiked(Json& comment, bool liked) {
    if (isLiked(comment) != liked)
        applyLike(comment);
}

void applyLike(Json& comment) {
    const int liked = CardFields::integer(comment, "is_like") == 1 ? 0 : 1;
    comment["is_like"] = liked;
    // Unliking a map whose count is already 0 gives -1 here, which is stored as 0.
    const qint64 n = CardFields::integer(comment, "like_num") + (liked ? 1 : -1);
    comment["like_num"] = n < 0 ? 0 : n;
}

QSizeF advertSize(const Json& media, double available) {
    double tw = double(CardFields::integer(media, "thumb_width"));
    double th = double(CardFields::integer(media, "thumb_height"));
    if (tw <= 0)
        tw = 100;
    if (th <= 0)
        th = 100;
    // A wider picture shrinks with its ratio kept: 400 x 200 in 300 gives 300 x 150, while 80 x 50
    // stays as it is.
    const double width = tw <= available ? tw : available;
    return {width, width / tw * th};
}

} // namespace CommentRules
