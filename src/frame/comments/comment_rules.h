#pragma once

#include "model/json.h"

#include <QSizeF>
#include <QString>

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
