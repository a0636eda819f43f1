/*
 * Turns calls about articles, series, timelines and their comments into requests under
 * /api/contents, each with the JSON keys its endpoint expects. The two unlock functions go through
 * postPayment, the others through postRaw, and no state is kept here. Paging is the caller's task:
 * page numbers, and cursors where a function takes them, go out unchanged and without a range
 * check. `done` is moved into the request, so a function must not touch it afterwards.
 */
#include "api/contents_api.h"

using ApiCall::params;
using ApiCall::postPayment;
using ApiCall::postRaw;

void reqHomeCategory(QObject* context, RawDone done) {
    postRaw("/api/contents/list_category", Json(), context, std::move(done));
}

void reqHomeCategoryList(const Json& mid, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/contents/list_contents", params({{"mid", mid}, {"page", page}}), context,
            std::move(done));
}

void reqLabelContent(const Json& mid, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/contents/list_contents_tag", params({{"mid", mid}, {"page", page}}), context,
            std::move(done));
}

void reqPastList(const QString& date, qint64 page, const QString& last_ix, QObject* context,
                 RawDone done) {
    postRaw("/api/contents/archives_v1",
            params({{"date", date}, {"page", page}, {"last_ix", last_ix}}), context,
            std::move(done));
}

void reqPopularSearch(QObject* context, RawDone done) {
    // The number of words is fixed at 20; a caller that shows fewer has to cut the list itself.
    postRaw("/api/contents/search_options", params({{"limit", 20}}), context, std::move(done));
}

void reqSearchList(const QString& kwy, qint64 page, QObject* context, RawDone done) {
    // The cursor stays "0" on every page, so `page` alone moves through the results: page 3 goes
    // out with last_ix "0" and limit 15.
    postRaw("/api/contents/search",
            params({{"kwy", kwy}, {"page", page}, {"last_ix", "0"}, {"limit", 15}}), context,
            std::move(done));
}

void reqDetailContent(const Json& cid, QObject* context, RawDone done) {
    postRaw("/api/contents/detail_content", params({{"cid", cid}}), context, std::move(done));
}

void reqSerieDetail(const Json& cid, QObject* context, RawDone done) {
    postRaw("/api/contents/skits", params({{"cid", cid}}), context, std::move(done));
}

void reqPlotDetail(const Json& cid, QObject* context, RawDone done) {
    postRaw("/api/contents/bigEvent", params({{"cid", cid}}), context, std::move(done));
}

void reqArticeLike(const Json& cid, QObject* context, RawDone done) {
    // The body carries only `cid`, not the wanted state, so sending the same call twice is not the
    // same as sending it once.
    postRaw("/api/contents/trigger_like", params({{"cid", cid}}), context, std::move(done));
}

void reqArticeCollect(const Json& cid, QObject* context, RawDone done) {
    postRaw("/api/contents/trigger_favorite", params({{"cid", cid}}), context, std::move(done));
}

void reqDetailComment(const Json& cid, qint64 page, const QString& last_ix, QObject* context,
                      RawDone done) {
    postRaw("/api/contents/list_comments_v1",
            params({{"cid", cid}, {"page", page}, {"last_ix", last_ix}}), context, std::move(done));
}

void reqReplayComment(const Json& cid, const Json& coid, const QString& text, QObject* context,
                      RawDone done) {
    // Comment and reply share this request: `coid` is always in the body, and its value, passed on
    // unchecked, tells the two apart.
    postRaw("/api/contents/create_comment", params({{"cid", cid}, {"coid", coid}, {"text", text}}),
            context, std::move(done));
}

void reqReplayList(const Json& cid, const Json& coid, qint64 page, QObject* context, RawDone done) {
    postRaw("/api/contents/list_reply_comments_v1",
            params({{"cid", cid}, {"coid", coid}, {"page", page}}), context, std::move(done));
}

void reqArticleLikeComment(qint64 coid, QObject* context, RawDone done) {
    postRaw("/api/contents/like_comment", params({{"coid", coid}}), context, std::move(done));
}

void reqSerieUnlock(qint64 skits_id, qint64 remainingBalance, QObject* context, RawDone done) {
    // `remainingBalance` is not part of the body; it is handed to postPayment beside it. The
    // caller works it out beforehand: with 100 coins and a price of 30 it passes 70.
    postPayment("/api/contents/unlockSkits", params({{"skits_id", skits_id}}), remainingBalance,
                context, std::move(done));
}

void reqSerieSingleUnlock(qint64 episode_id, qint64 remainingBalance, QObject* context,
                          RawDone done) {
    postPayment("/api/contents/unlockEpisode", params({{"episode_id", episode_id}}),
                remainingBalance, context, std::move(done));
}

void mineArticleCommentsList(qint64 page, QObject* context, RawDone done) {
    postRaw("/api/contents/list_my_comments", params({{"page", page}}), context, std::move(done));
}

void reqArticleCollectList(qint64 page, const QString& lastIx, QObject* context, RawDone done) {
    // The key is `lastIx` here but `last_ix` in reqPastList and reqDetailComment; making the
    // spelling uniform would change what is sent.
    postRaw("/api/contents/list_my_favorite", params({{"page", page}, {"lastIx", lastIx}}), context,
            std::move(done));
}
