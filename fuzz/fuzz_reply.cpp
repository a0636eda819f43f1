// Reading a reply: the body's JSON text, its enciphered "data", the envelope and the model the
// caller asked for.
//
// Input: one mode byte, then the rest. Bits 0-1 pick the converter (raw, UserModel, ConfigModel,
// SysNoticeModel). Bit 2 clear: the rest is the reply body as it comes off the wire. Bit 2 set:
// the rest is the envelope text, enciphered here with the reply key, so that every input reaches
// the code behind the cipher.
#include "fuzz_input.h"

#include "model/config_model.h"
#include "model/json_text.h"
#include "model/response_model.h"
#include "model/sysnotice_model.h"
#include "model/user_model.h"
#include "net/enc_decrypt.h"

#include <QByteArrayView>

namespace {

// A model read from a reply writes back to a map that reads again to the same model.
template <class M> void readModel(const Json& envelope) {
    const auto reply = ResponseModel<M>::fromJson(envelope, &M::fromJson);
    if (!reply)
        return;
    const Json written = reply->data.toJson();
    const auto again = M::fromJson(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->toJson() == written);
    (void)written.dump();
}

void readRaw(const Json& envelope) {
    const auto copied = RawResponseModel::fromJson(envelope);
    auto moved = RawResponseModel::fromJson(Json(envelope));
    FUZZ_CHECK(copied.has_value() == moved.has_value());
    if (!copied)
        return;
    FUZZ_CHECK(copied->status == moved->status && copied->msg == moved->msg);
    FUZZ_CHECK(copied->data == moved->data);
}

Json encipheredReply(const QByteArray& envelopeText) {
    const auto cipher = EncDecrypt::aesEncrypt(envelopeText, settingBytes(BuildSettings::key),
                                               settingBytes(BuildSettings::iv));
    FUZZ_CHECK(cipher);
    Json reply = Json::object();
    reply["data"] = cipher->toBase64().toStdString();
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;

    Json reply;
    if (in.mode & 4) {
        reply = encipheredReply(in.rest);
        const auto text = EncDecrypt::decryptResData(reply);
        FUZZ_CHECK(text);
        FUZZ_CHECK(QByteArrayView(*text).isValidUtf8());
        if (QByteArrayView(in.rest).isValidUtf8())
            FUZZ_CHECK(*text == in.rest);
    } else {
        auto body = JsonText::parse(in.rest);
        if (!body)
            return 0;
        reply = std::move(*body);
        (void)EncDecrypt::decryptResData(reply);
    }

    const auto envelope = EncDecrypt::decryptReply(reply);
    if (!envelope)
        return 0;
    switch (in.mode & 3) {
    case 0:
        readRaw(*envelope);
        break;
    case 1:
        readModel<UserModel>(*envelope);
        break;
    case 2:
        readModel<ConfigModel>(*envelope);
        break;
    case 3:
        readModel<SysNoticeModel>(*envelope);
        break;
    }
    return 0;
}
