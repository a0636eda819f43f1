#include "markdown/upload_reply.h"

#include "cards/card_fields.h"

namespace UploadReply {

namespace {

// Only an integer counts: a code in text or a fraction is no answer of this server.
std::optional<qint64> codeOf(const std::optional<Json>& reply) {
    if (!reply)
        return std::nullopt;
    const Json& code = CardFields::at(*reply, "code");
    if (!code.is_number_integer())
        return std::nullopt;
    return CardFields::integer(*reply, "code");
}

} // namespace

bool hasCode(const std::optional<Json>& reply, qint64 code) {
    return codeOf(reply) == code;
}

bool isStoreSuccess(const std::optional<Json>& reply) {
    const std::optional<qint64> code = codeOf(reply);
    return code && *code >= 200 && *code < 300;
}

QString message(const std::optional<Json>& reply) {
    return reply ? CardFields::string(*reply, "msg") : QString();
}

QString failureText(const std::optional<Json>& reply) {
    const QString msg = message(reply);
    return msg.isEmpty() ? QStringLiteral("failed") : msg;
}

} // namespace UploadReply
