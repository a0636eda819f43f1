#pragma once

#include "api/api_call.h"
#include "model/user_model.h"

#include <QObject>
#include <QString>

#include <optional>

/// The current user (the guest without a token); on arrival it replaces the stored user.
void reqUserInfo(QObject* context, ApiDone<UserModel> done);
/// Changes the profile; a value not given goes out as the empty text.
void reqUpdateUserInfo(const std::optional<Json>& nickname, const std::optional<Json>& thumb,
                       QObject* context, RawDone done);
/// Accepts an invitation code.
void reqInvitation(const QString& aff_code, QObject* context, RawDone done);
/// The creator dashboard's texts.
void reqBloggerInfo(QObject* context, RawDone done);
/// Toggles following a user.
void userFollowOrNot(qint64 aff, QObject* context, RawDone done);
/// One page of the users the user follows.
void reqMineFocusList(qint64 page, QObject* context, RawDone done);
/// One page of the user's coin movements.
void reqConsumption(qint64 page, QObject* context, RawDone done);
/// One page of the income log.
void reqPostContentIncome(qint64 page, QObject* context, RawDone done);
/// One page of the community income; `params` is sent as it is.
void getEarnProfitList(const Json& params, QObject* context, RawDone done);
/// One page of the withdrawal accounts; `params` is sent as it is.
void reqCashBankCardList(const Json& params, QObject* context, RawDone done);
/// Adds a withdrawal account; `params` is sent as it is.
void cashAddBankCard(const Json& params, QObject* context, RawDone done);
/// Deletes a withdrawal account; `params` is sent as it is.
void reqCashDeleteBankCard(const Json& params, QObject* context, RawDone done);
/// Subscribes the user's e-mail address to new episodes.
void reqSerieSubscribe(QObject* context, RawDone done);
/// Asks the server to clear the user's cached data.
void reqClearCached(QObject* context, RawDone done);

/// Publishes or updates an article.
void reqPostContent(const QString& tags, const QString& body, const Json& title,
                    const QString& cover, QObject* context, RawDone done);
/// Renders an article body; `tags` is the empty text when not given.
void reqPreviewContent(const std::optional<Json>& tags, const Json& body, const Json& title,
                       QObject* context, RawDone done);
/// One page of the user's articles in a review `status`.
void reqPostRecord(const Json& page, qint64 status, QObject* context, RawDone done);
