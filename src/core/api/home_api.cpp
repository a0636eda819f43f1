/*
 * Covers configuration, contact and message calls, recommended apps and rankings. Most functions
 * only build a body and pass it to postRaw. reqConfig and reqSystemNotice use postModel instead,
 * with a lambda that puts the typed reply into BaseStore, and reqConfig also fills the image and
 * upload globals of AppGlobal. Two functions check their arguments first and answer through
 * ApiCall::refuse when these do not fit.
 */
#include "api/home_api.h"

#include "global/app_global.h"
#include "store/base_store.h"

using ApiCall::params;
using ApiCall::postRaw;

void reqConfig(QObject* context, ApiDone<ConfigModel> done) {
    ApiCall::postModel<ConfigModel>(
        "/api/home/config", context,
        [](const ResponseModel<ConfigModel>& model) {
            BaseStore::instance().setConfig(model.data);
            // A reply without `config` falls back to a default BconfModel, so the five globals
            // below are overwritten with its defaults instead of keeping the values of an earlier
            // reply.
            const BconfModel conf = model.data.config.value_or(BconfModel());
            AppGlobal::imgBase = conf.img_base;
            AppGlobal::uploadImgKey = conf.upload_img_key;
            AppGlobal::imgUploadUrl = conf.img_upload_url;
            AppGlobal::uploadMp4Key = conf.upload_mp4_key;
            AppGlobal::mp4UploadUrl = conf.mp4_upload_url;
        },
        std::move(done));
}

void reqAdClickCount(const Json& id, const Json& type, QObject* context, RawDone done) {
    // Only a JSON null stops the report; 0 or an empty text still goes out. The early return also
    // matters for `done`, which is moved either into refuse or into postRaw, not into both.
    if (id.is_null() || type.is_null())
        return ApiCall::refuse(context, std::move(done));
    postRaw("/api/home/click_report", params({{"id", id}, {"type", type}}), context,
            std::move(done));
}

void reqReportLine(const Json& list, QObject* context, RawDone done) {
    postRaw("/api/home/domainCheckReport", params({{"list", list}}), context, std::move(done));
}

void reqContactList(QObject* context, RawDone done) {
    postRaw("/api/home/getContactList", Json(), context, std::move(done));
}

void reqR2Info(QObject* context, RawDone done) {
    postRaw("/api/home/r2upload_info", Json(), context, std::move(done));
}

void reqOnExchange(const QString& cdk, QObject* context, RawDone done) {
    postRaw("/api/home/exchange", params({{"cdk", cdk}}), context, std::move(done));
}

void reqChatList(qint64 page, QObject* context, RawDone done) {
    postRaw("/api/message/feedback", params({{"page", page}}), context, std::move(done));
}

void reqSendContent(const QString& content, qint64 type, QObject* context, RawDone done) {
    // `helpType` is 0 for text and pictures alike; `type` is sent unchecked, so the caller must
    // keep to the values the endpoint knows.
    postRaw("/api/message/feeding", params({{"content", content}, {"type", type}, {"helpType", 0}}),
            context, std::move(done));
}

void reqSystemNotice(QObject* context, ApiDone<SysNoticeModel> done) {
    ApiCall::postModel<SysNoticeModel>(
        "/api/message/getUnreadCount", context,
        [](const ResponseModel<SysNoticeModel>& model) {
            BaseStore::instance().setNotice(model.data);
        },
        std::move(done));
}

void mineUserResetUnreadMsg(QObject* context, RawDone done) {
    postRaw("/api/message/reset_unread_msg", Json(), context, std::move(done));
}

void reqAppCategory(QObject* context, RawDone done) {
    postRaw("/api/app/index", Json(), context, std::move(done));
}

void reqApps(const Json& id, qint64 page, const QString& last_ix, QObject* context, RawDone done) {
    postRaw("/api/app/list",
            params({{"id", id}, {"page", page}, {"limit", 15}, {"last_ix", last_ix}}), context,
            std::move(done));
}

void reqRankList(const QString& path, const Json& params, QObject* context, RawDone done) {
    // The path comes from the configuration and is appended to the line: anything but an
    // absolute path could move the request, token and all, to another host.
    if (!path.startsWith(u'/'))
        return ApiCall::refuse(context, std::move(done));
    // Inside this function `params` is the argument, which hides ApiCall::params, so the object
    // goes out exactly as the caller gave it.
    postRaw(path, params, context, std::move(done));
}
