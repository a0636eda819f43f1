// The stand-in's reading of a request: the raw form body, its signature and its enciphered
// parameters.
//
// Input: one mode byte, then the rest. Even mode: the rest is the form body as it comes. Odd
// mode: the rest is the parameters' JSON text, sent here through the client's own envelope, so
// that the body always parses, its signature holds and the parameters reach the deciphering.
#include "fuzz_input.h"

#include "core/envelope_codec.h"
#include "core/form_body.h"
#include "model/json_text.h"
#include "net/enc_decrypt.h"

#include <string>
#include <string_view>

namespace {

std::size_t fieldLength(const char* name, const std::optional<std::string>& value) {
    return value ? std::string_view(name).size() + 1 + value->size() : 0;
}

// A parsed body is exactly its fields, each "name=value", joined by "&".
void checkSplit(std::string_view body, const FormBody& form) {
    const int fields = int(form.client.has_value()) + int(form.timestamp.has_value()) +
                       int(form.data.has_value()) + int(form.sign.has_value());
    FUZZ_CHECK(fields > 0);
    const std::size_t total = fieldLength("client", form.client) +
                              fieldLength("timestamp", form.timestamp) +
                              fieldLength("data", form.data) + fieldLength("sign", form.sign);
    FUZZ_CHECK(total + std::size_t(fields - 1) == body.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;

    const bool enveloped = in.mode % 2 == 1;
    const QByteArray raw = enveloped ? EncDecrypt::encryptReqParams(in.rest, 1718265600) : in.rest;
    const std::string_view body(raw.constData(), std::size_t(raw.size()));

    std::string why;
    const auto form = FormBody::parse(body, &why);
    FUZZ_CHECK(form || !enveloped);
    if (!form) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    checkSplit(body, *form);

    const bool signedOk = EnvelopeCodec::signatureValid(*form);
    FUZZ_CHECK(signedOk || !enveloped);
    if (!form->data)
        return 0;
    const auto params = EnvelopeCodec::decodeParams(*form->data);
    // The server keeps a copy of the parameters in its request log.
    const Json logged = params ? *params : Json();
    if (enveloped) {
        const auto expected = JsonText::parse(in.rest);
        FUZZ_CHECK(params.has_value() == (expected && expected->is_object()));
        if (params)
            FUZZ_CHECK(logged == *expected);
    }
    return 0;
}
