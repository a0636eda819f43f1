#pragma once

#include "api/api_call.h"

#include <QObject>
#include <QString>

#include <optional>

/// The community's categories.
void reqAllCate(QObject* context, RawDone done);
/// One page of the topics of a category; page 1 when `page` is not given.
void reqCateByIdToList(qint64 cate_id, std::optional<qint64> page, QObject* context, RawDone done);
/// One topic; `topic_id` goes out as text.
void reqTopicDetail(const QString& topic_id, QObject* context, RawDone done);
/// One page of a topic's posts in the order `cate`; `topic_id` goes out as an integer.
void reqTopicPostList(qint64 topic_id, const QString& cate, const Json& page, QObject* context,
                      RawDone done);
/// One page of a community feed; `sort` is "new" when not given.
void reqHomePostList(const Json& type, const std::optional<Json>& sort, const Json& category_id,
                     qint64 page, QObject* context, RawDone done);
/// Publishes a post in a topic, free (0) or for club members (1).
void reqPostUserContent(const QString& topic_id, const Json& title, const QString& content,
                        qint64 is_subscribe, QObject* context, RawDone done);
/// One post.
void reqPostDetailContent(const QString& id, QObject* context, RawDone done);
/// One page of a post's comments.
void reqPostDetailComment(const QString& id, qint64 page, QObject* context, RawDone done);
/// Comments on a post or replies to a comment; `medias` is the empty text when not given.
void reqPostReplayComment(const Json& post_id, const Json& comment_id, const Json& content,
                          const std::optional<Json>& medias, QObject* context, RawDone done);
/// One page of the replies to a post comment.
void reqPostReplayList(const Json& comment_id, qint64 page, QObject* context, RawDone done);
/// Toggles the like of a post comment.
void reqPostLikeComment(qint64 comment_id, QObject* context, RawDone done);
/// Toggles the like of a post.
void reqCommunityLike(const Json& id, QObject* context, RawDone done);
/// Toggles the favourite of a post.
void reqPostCollect(const QString& id, QObject* context, RawDone done);
/// One page of the posts that match `word`.
void reqSearchPosts(const QString& word, qint64 page, QObject* context, RawDone done);
/// One page of the user's favourite posts, from the cursor `lastIx`.
void reqPostCollectList(qint64 page, const QString& lastIx, QObject* context, RawDone done);
/// One page of the user's comments on posts.
void minePostCommentsList(qint64 page, QObject* context, RawDone done);
/// One page of the user's posts in the review state `cate`, free or paid.
void reqPostStatusList(const QString& cate, const Json& is_subscribe, qint64 page, QObject* context,
                       RawDone done);
/// One page of another user's posts.
void reqOthersCenterPost(const QString& aff, qint64 page, const QString& sort, QObject* context,
                         RawDone done);
/// Rates a creator; `score` goes out as a real number.
void bogglerScore(const Json& aff, double score, QObject* context, RawDone done);
