#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The reply of the file server to an upload of the editors: {"code": 1, "msg": the stored
/// path} on success, the reason in "msg" otherwise; a pre-signed store answers with its HTTP
/// status as "code".
namespace UploadReply {

/// True when the reply is a map whose "code" is the integer `code`.
bool hasCode(const std::optional<Json>& reply, qint64 code);
/// True when the reply's "code" is an integer from 200 to 299.
bool isStoreSuccess(const std::optional<Json>& reply);
/// The text under "msg"; empty when there is none.
QString message(const std::optional<Json>& reply);
/// The toast of a failed upload: the server's message, or "failed" without one.
QString failureText(const std::optional<Json>& reply);

} // namespace UploadReply
