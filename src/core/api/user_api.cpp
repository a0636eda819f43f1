/*
 * Sends the requests for the user's profile, follows, income, withdrawal accounts and own
 * articles. Only reqUserInfo changes client state, by storing the typed reply in BaseStore; the
 * others pass the raw answer to `done`. Several functions take a ready-made `params` object, which
 * hides ApiCall::params and must already hold every key the endpoint needs.
 */
#include "api/user_api.h"

#include "store/base_store.h"

using ApiCall::params;
using ApiCall::postRaw;

void reqUserInfo(QObject* context, ApiDone<UserModel> done) {
    ApiCall::postModel<UserModel>(
        "/api/user/userInfo", context,
        [](const ResponseModel<UserModel>& model) { BaseStore::instance().setUser(model.data); },
        std::move(done));
}

void reqUpdateUserInfo(const std::optional<Json>& nickname, const std::optional<Json>& thumb,
                       QObject* context, RawDone done) {
    // All three keys go out on each call. Changing only the nickname to "Sky" sends nickname
    // "Sky", thumb "" and intro "", and `intro` cannot be set through this function.
    postRaw("/api/user/updateUserInfo",
            params({{"nickname", nickname.value_or(Json(""))},
                    {"thumb", thumb.value_or(Json(""))},
                    {"intro", ""}}),
            context, std::move(done));
}

void reqInvitation(const QString& aff_code, QObject* context, RawDone done) {
    postRaw("/api/user/invitation", params({{"aff_code", aff_code}}), context, std::move(done));
}

void reqBloggerInfo(QObject* context, RawDone done) {
    postRaw("/api/user/zm_info", Json(), context, std::move(done));
}

void userFollowOrNot(qint64 aff, QObject* context, RawDone done) {
    // Only `aff` is sent, not whether to follow or unfollow, so the outcome depends on the state
    // the server holds at that moment.
    postRaw("/api/user/toggle_follow", params({{"aff", aff}}), context, std::move(done));
}

void reqMineFocusList(qint64 page, QObject* context, RawDone done) {
    postRaw("/api/user/list_follows", params({{"page", page}}), context, std::move(done));
}

void reqConsumption(qint64 page, QObject* context, RawDone done) {
    // `last_ix` is sent as an explicit JSON null rather than left out; `page` is the only value
    // that moves through the list, with 15 as the fixed limit.
    postRaw("/api/user/listMoneyDetail",
            params({{"last_ix", nullptr}, {"page", page}, {"limit", 15}}), context,
            std::move(done));
}

void reqPostContentIncome(qint64 page, QObject* context, RawDone done) {
    // Same endpoint as getEarnProfitList; the two differ only in the body, which here holds
    // nothing but `page`. A change to the path has to be made in both.
    postRaw("/api/user/list_income_log", params({{"page", page}}), context, std::move(done));
}

void getEarnProfitList(const Json& params, QObject* context, RawDone done) {
    postRaw("/api/user/list_income_log", params, context, std::move(done));
}

void reqCashBankCardList(const Json& params, QObject* context, RawDone done) {
    postRaw("/api/user/list_bankcard", params, context, std::move(done));
}

void cashAddBankCard(const Json& params, QObject* context, RawDone done) {
    postRaw("/api/user/add_bankcard", params, context, std::move(done));
}

void reqCashDeleteBankCard(const Json& params, QObject* context, RawDone done) {
    postRaw("/api/user/del_bankcard", params, context, std::move(done));
}

void reqSerieSubscribe(QObject* context, RawDone done) {
    // The body is empty: the e-mail address is not an argument, so it cannot be chosen or
    // corrected through this call.
    postRaw("/api/user/emailSubscribe", Json(), context, std::move(done));
}

void reqClearCached(QObject* context, RawDone done) {
    postRaw("/api/user/clear_cached", Json(), context, std::move(done));
}

void reqPostContent(const QString& tags, const QString& body, const Json& title,
                    const QString& cover, QObject* context, RawDone done) {
    postRaw("/api/usercontents/create_update",
            params({{"tags", tags}, {"body", body}, {"title", title}, {"cover", cover}}), context,
            std::move(done));
}

void reqPreviewContent(const std::optional<Json>& tags, const Json& body, const Json& title,
                       QObject* context, RawDone done) {
    // `cover` is not part of a preview, and `tags` may be missing, while reqPostContent requires
    // both.
    postRaw("/api/usercontents/preview",
            params({{"tags", tags.value_or(Json(""))}, {"body", body}, {"title", title}}), context,
            std::move(done));
}

void reqPostRecord(const Json& page, qint64 status, QObject* context, RawDone done) {
    postRaw("/api/usercontents/list_usercontents", params({{"page", page}, {"status", status}}),
            context, std::move(done));
}
