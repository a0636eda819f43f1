/*
 * Turns each community action into one postRaw() call with a fixed path and parameter map. Replies
 * reach done as raw envelopes, so reading "data" and checking the status is up to the caller.
 * Parameters typed Json go out in whatever JSON kind the caller holds, while the others have their
 * kind set by the signature.
 */
#include "api/community_api.h"

using ApiCall::params;
using ApiCall::postRaw;

void reqAllCate(QObject* context, RawDone done) {
    postRaw("/api/community/list_cate", Json(), context, std::move(done));
}

// A missing page means the first one, so nullopt and 1 send the same request.
void reqCateByIdToList(qint64 cate_id, std::optional<qint64> page, QObject* context, RawDone done) {
    postRaw("/api/community/list_topic", params({{"cate_id", cate_id}, {"page", page.value_or(1)}}),
            context, std::move(done));
}

// The topic id is sent as text here, while reqTopicPostList() sends it as a number.
void reqTopicDetail(const QString& topic_id, QObject* context, RawDone done) {
    postRaw("/api/community/topic_detail", params({{"topic_id", topic_id}}), context,
            std::move(done));
}

// The page is passed on as it comes; CommunityTypePage wraps its page number as a JSON integer.
void reqTopicPostList(qint64 topic_id, const QString& cate, const Json& page, QObject* context,
                      RawDone done) {
    postRaw("/api/community/list_topic_post",
            params({{"topic_id", topic_id}, {"cate", cate}, {"page", page}}), context,
            std::move(done));
}

// Only an absent sort becomes "new"; a JSON null given as the sort is a value and is sent as null.
void reqHomePostList(const Json& type, const std::optional<Json>& sort, const Json& category_id,
                     qint64 page, QObject* context, RawDone done) {
    postRaw("/api/community/list_construct",
            params({{"type", type},
                    {"sort", sort.value_or(Json("new"))},
                    {"category_id", category_id},
                    {"page", page}}),
            context, std::move(done));
}

// Here topic_id is text and is_subscribe a number, whatever form the caller first had them in.
void reqPostUserContent(const QString& topic_id, const Json& title, const QString& content,
                        qint64 is_subscribe, QObject* context, RawDone done) {
    postRaw("/api/community/create_post",
            params({{"topic_id", topic_id},
                    {"title", title},
                    {"content", content},
                    {"is_subscribe", is_subscribe}}),
            context, std::move(done));
}

void reqPostDetailContent(const QString& id, QObject* context, RawDone done) {
    postRaw("/api/community/post_detail", params({{"id", id}}), context, std::move(done));
}

// The page size is fixed at 15, so page 2 asks for the second batch of 15 comments; a caller that
// works out whether more remain must count with the same size.
void reqPostDetailComment(const QString& id, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/community/post_comments_v1", params({{"id", id}, {"page", page}, {"limit", 15}}),
            context, std::move(done));
}

// The medias key is sent even when there are none, with an empty text in place of a missing value,
// so the map has the same four keys on each call.
void reqPostReplayComment(const Json& post_id, const Json& comment_id, const Json& content,
                          const std::optional<Json>& medias, QObject* context, RawDone done) {
    postRaw("/api/community/create_comment",
            params({{"post_id", post_id},
                    {"comment_id", comment_id},
                    {"content", content},
                    {"medias", medias.value_or(Json(""))}}),
            context, std::move(done));
}

// Pages through the replies under one comment with the same fixed size of 15 as
// reqPostDetailComment(), but keyed by the comment's id instead of the post's.
void reqPostReplayList(const Json& comment_id, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/community/comments_v1",
            params({{"comment_id", comment_id}, {"page", page}, {"limit", 15}}), context,
            std::move(done));
}

void reqPostLikeComment(qint64 comment_id, QObject* context, RawDone done) {
    postRaw("/api/community/like_comment", params({{"comment_id", comment_id}}), context,
            std::move(done));
}

// The type is fixed to "post", so this call is for posts only; comments go through
// reqPostLikeComment().
void reqCommunityLike(const Json& id, QObject* context, RawDone done) {
    postRaw("/api/community/like", params({{"type", "post"}, {"id", id}}), context,
            std::move(done));
}

void reqPostCollect(const QString& id, QObject* context, RawDone done) {
    postRaw("/api/community/favorite", params({{"id", id}}), context, std::move(done));
}

// Between calls for the same word only the page changes; last_ix stays the text "0" and the limit
// 15.
void reqSearchPosts(const QString& word, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/community/search",
            params({{"word", word}, {"page", page}, {"last_ix", "0"}, {"limit", 15}}), context,
            std::move(done));
}

// The caller supplies lastIx along with the page on each call, and no limit is sent.
void reqPostCollectList(qint64 page, const QString& lastIx, QObject* context, RawDone done) {
    postRaw("/api/community/list_favorite", params({{"page", page}, {"lastIx", lastIx}}), context,
            std::move(done));
}

void minePostCommentsList(qint64 page, QObject* context, RawDone done) {
    postRaw("/api/community/list_my_comments", params({{"page", page}}), context, std::move(done));
}

// Both filters come from the caller, and is_subscribe keeps its JSON kind, so a number and a text
// go out differently.
void reqPostStatusList(const QString& cate, const Json& is_subscribe, qint64 page, QObject* context,
                       RawDone done) {
    postRaw("/api/community/list_my_new",
            params({{"cate", cate}, {"is_subscribe", is_subscribe}, {"page", page}, {"limit", 15}}),
            context, std::move(done));
}

void reqOthersCenterPost(const QString& aff, qint64 page, const QString& sort, QObject* context,
                         RawDone done) {
    postRaw("/api/community/list_peer_posts",
            params({{"aff", aff}, {"page", page}, {"limit", 15}, {"sort", sort}, {"last_ix", ""}}),
            context, std::move(done));
}

// The score goes out as a JSON real, so a whole score of 4 is written as 4.0.
void bogglerScore(const Json& aff, double score, QObject* context, RawDone done) {
    postRaw("/api/community/score", params({{"aff", aff}, {"score", score}}), context,
            std::move(done));
}
