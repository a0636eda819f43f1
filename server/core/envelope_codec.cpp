/*
 * Opens signed requests and seals replies, keeping no state between calls. signatureValid works on
 * the form fields as they were sent, while decodeParams takes only the "data" text and turns it
 * into an object. encodeReply wraps an envelope for the way back and decodeReply undoes that.
 */
#include "core/envelope_codec.h"

#include "build_settings.h"
#include "model/json_text.h"
#include "net/enc_decrypt.h"

#include <openssl/crypto.h>

namespace {

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::optional<Json> parseJson(const QByteArray& text) {
    return JsonText::parse(text);
}

} // namespace

bool EnvelopeCodec::signatureValid(const FormBody& body) {
    if (!body.client || !body.timestamp || !body.data || !body.sign)
        return false;
    // The signature covers "data" while it is still enciphered, so a body can be checked without
    // deciphering it.
    Json signed_ = Json::object();
    signed_["client"] = *body.client;
    signed_["data"] = *body.data;
    signed_["timestamp"] = *body.timestamp;
    const QByteArray expected = EncDecrypt::toSign(signed_).toLatin1();
    const std::string& given = *body.sign;
    // CRYPTO_memcmp takes one length for both buffers, so the sizes must match before it runs.
    return expected.size() == qsizetype(given.size()) &&
           CRYPTO_memcmp(expected.constData(), given.data(), given.size()) == 0;
}

std::optional<Json> EnvelopeCodec::decodeParams(const std::string& data) {
    const auto raw = EncDecrypt::fromBase64Strict(bytes(data));
    if (!raw)
        return std::nullopt;
    const auto plain = EncDecrypt::aesDecrypt(*raw, BuildSettings::key, BuildSettings::iv);
    if (!plain)
        return std::nullopt;
    auto params = parseJson(*plain);
    // JSON that is not an object, such as [1], is refused too, so callers can look up keys at
    // once.
    if (!params || !params->is_object())
        return std::nullopt;
    return params;
}

std::string EnvelopeCodec::encodeReply(const Json& envelope) {
    const auto cipher =
        EncDecrypt::aesEncrypt(bytes(dump(envelope)), BuildSettings::key, BuildSettings::iv);
    Json reply = Json::object();
    reply["data"] = cipher ? cipher->toBase64().toStdString() : std::string();
    return dump(reply);
}

std::optional<Json> EnvelopeCodec::decodeReply(const std::string& replyBody) {
    auto reply = parseJson(bytes(replyBody));
    if (!reply || !reply->is_object())
        return std::nullopt;
    // Without a "data" value there is nothing to decipher, and the object is returned as it came.
    if (!reply->contains("data") || (*reply)["data"].is_null())
        return reply;
    const auto text = EncDecrypt::decryptResData(*reply);
    if (!text)
        return std::nullopt;
    return parseJson(*text);
}

std::string EnvelopeCodec::dump(const Json& value) {
    // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
