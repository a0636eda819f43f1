#pragma once

#include "api/api_call.h"
#include "model/config_model.h"
#include "model/sysnotice_model.h"

#include <QObject>
#include <QString>

/// The server configuration; on arrival it is stored and names the image and upload endpoints.
void reqConfig(QObject* context, ApiDone<ConfigModel> done);
/// Reports a click on an advert; with a null `id` or `type` nothing is sent and the answer is
/// nullopt.
void reqAdClickCount(const Json& id, const Json& type, QObject* context, RawDone done);
/// Reports the lines that failed their probe: `list` of {"url": text, "code": int}.
void reqReportLine(const Json& list, QObject* context, RawDone done);
/// The official contact channels.
void reqContactList(QObject* context, RawDone done);
/// The pre-signed address and object name for one video upload.
void reqR2Info(QObject* context, RawDone done);
/// Redeems a code.
void reqOnExchange(const QString& cdk, QObject* context, RawDone done);

/// One page of the service chat.
void reqChatList(qint64 page, QObject* context, RawDone done);
/// Sends a chat message of `type` 1 (text) or 2 (picture).
void reqSendContent(const QString& content, qint64 type, QObject* context, RawDone done);
/// The unread counts; on arrival the store's listeners are told.
void reqSystemNotice(QObject* context, ApiDone<SysNoticeModel> done);
/// Marks the user's messages as read.
void mineUserResetUnreadMsg(QObject* context, RawDone done);

/// The categories of recommended apps.
void reqAppCategory(QObject* context, RawDone done);
/// One page of the recommended apps of a category, from the cursor `last_ix`.
void reqApps(const Json& id, qint64 page, const QString& last_ix, QObject* context, RawDone done);

/// One page of a ranking: `path` and `params` come from the configuration's ranking tabs. A
/// path that does not begin with "/" is refused without sending anything.
void reqRankList(const QString& path, const Json& params, QObject* context, RawDone done);
