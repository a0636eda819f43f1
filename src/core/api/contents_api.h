#pragma once

#include "api/api_call.h"

#include <QObject>
#include <QString>

/// The home tab's categories.
void reqHomeCategory(QObject* context, RawDone done);
/// One page of a category's contents.
void reqHomeCategoryList(const Json& mid, qint64 page, QObject* context, RawDone done);
/// One page of a tag's contents.
void reqLabelContent(const Json& mid, qint64 page, QObject* context, RawDone done);
/// One page of the archive of a date, from the cursor `last_ix`.
void reqPastList(const QString& date, qint64 page, const QString& last_ix, QObject* context,
                 RawDone done);
/// The popular search words.
void reqPopularSearch(QObject* context, RawDone done);
/// One page of the contents that match `kwy`.
void reqSearchList(const QString& kwy, qint64 page, QObject* context, RawDone done);
/// One article.
void reqDetailContent(const Json& cid, QObject* context, RawDone done);
/// One video series with its episodes.
void reqSerieDetail(const Json& cid, QObject* context, RawDone done);
/// One event timeline.
void reqPlotDetail(const Json& cid, QObject* context, RawDone done);
/// Toggles the like of a content.
void reqArticeLike(const Json& cid, QObject* context, RawDone done);
/// Toggles the favourite of a content.
void reqArticeCollect(const Json& cid, QObject* context, RawDone done);
/// One page of a content's comments, from the cursor `last_ix`.
void reqDetailComment(const Json& cid, qint64 page, const QString& last_ix, QObject* context,
                      RawDone done);
/// Comments on a content, or replies to the comment `coid`.
void reqReplayComment(const Json& cid, const Json& coid, const QString& text, QObject* context,
                      RawDone done);
/// One page of the replies to a content comment.
void reqReplayList(const Json& cid, const Json& coid, qint64 page, QObject* context, RawDone done);
/// Toggles the like of a content comment.
void reqArticleLikeComment(qint64 coid, QObject* context, RawDone done);
/// Buys a whole series; on success the balance becomes `remainingBalance` when it is 0 or more.
void reqSerieUnlock(qint64 skits_id, qint64 remainingBalance, QObject* context, RawDone done);
/// Buys one episode; on success the balance becomes `remainingBalance` when it is 0 or more.
void reqSerieSingleUnlock(qint64 episode_id, qint64 remainingBalance, QObject* context,
                          RawDone done);
/// One page of the user's comments on contents.
void mineArticleCommentsList(qint64 page, QObject* context, RawDone done);
/// One page of the user's favourite contents, from the cursor `lastIx`.
void reqArticleCollectList(qint64 page, const QString& lastIx, QObject* context, RawDone done);
