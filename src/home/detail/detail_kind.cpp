/*
 * Describes each of the three detail pages as one constant table of calls, JSON keys and switches,
 * so that a shared page can run on whichever table it is given. Small adapters bring the differing
 * request functions to the two signatures of the tables and pass context and completion callback
 * straight on. The initialisers are positional: their order must follow the field order of the
 * struct, and neighbouring switches of the same type would swap without a compile error.
 */
#include "home/detail/detail_kind.h"

#include "api/community_api.h"
#include "api/contents_api.h"

// The call functions take their ids in the kinds the server reads: the content calls a JSON
// value, the post calls text. These adapters give the three kinds one shape.
namespace {

void articleDetail(const QString& id, QObject* c, RawDone d) {
    reqDetailContent(Json(id.toStdString()), c, std::move(d));
}
// Passes both the page number and the cursor on. The series table uses this adapter too.
void articleComments(const QString& id, qint64 page, const QString& cursor, QObject* c, RawDone d) {
    reqDetailComment(Json(id.toStdString()), page, cursor, c, std::move(d));
}
void articleLike(const QString& id, QObject* c, RawDone d) {
    reqArticeLike(Json(id.toStdString()), c, std::move(d));
}
void articleFavorite(const QString& id, QObject* c, RawDone d) {
    reqArticeCollect(Json(id.toStdString()), c, std::move(d));
}
void seriesDetail(const QString& id, QObject* c, RawDone d) {
    reqSerieDetail(Json(id.toStdString()), c, std::move(d));
}
void postDetail(const QString& id, QObject* c, RawDone d) {
    reqPostDetailContent(id, c, std::move(d));
}
// The cursor parameter is unnamed because the post call pages by number alone; it stays in the
// signature so that the function fits `PageCall`.
void postComments(const QString& id, qint64 page, const QString&, QObject* c, RawDone d) {
    reqPostDetailComment(id, page, c, std::move(d));
}
void postLikeCall(const QString& id, QObject* c, RawDone d) {
    reqCommunityLike(Json(id.toStdString()), c, std::move(d));
}
void postFavorite(const QString& id, QObject* c, RawDone d) {
    reqPostCollect(id, c, std::move(d));
}

} // namespace

// Counts and flags are read under "cur", and the last three switches turn on the moving like
// count, cursor paging and the extras.
const DetailKind DetailKind::article{articleDetail,
                                     articleComments,
                                     articleLike,
                                     articleFavorite,
                                     false,
                                     "cur",
                                     "commentsNum",
                                     "share_text",
                                     CommentKind::Content,
                                     true,
                                     true,
                                     true};
// Differs from the article in the detail call alone. Comments, like and favorite share the
// article's adapters, so a change to one of those reaches both pages.
const DetailKind DetailKind::series{seriesDetail,
                                    articleComments,
                                    articleLike,
                                    articleFavorite,
                                    false,
                                    "cur",
                                    "commentsNum",
                                    "share_text",
                                    CommentKind::Content,
                                    true,
                                    true,
                                    true};
// The post departs in nearly every entry: its map lies under "data"."detail", the null `itemKey`
// means that counts sit directly in that map, and the count and share keys are spelled
// differently. With the last three switches off, a like leaves the count alone, comments page by
// number and no extras are shown.
const DetailKind DetailKind::post{postDetail, postComments,  postLikeCall, postFavorite,      true,
                                  nullptr,    "comment_num", "shareText",  CommentKind::Post, false,
                                  false,      false};
