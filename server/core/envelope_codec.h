#pragma once

#include "core/form_body.h"
#include "model/json.h"

#include <optional>
#include <string>

/// The server side of the request envelope: signature check, parameter deciphering and the
/// enciphered reply, with the same fixed key, IV and salt as the client's build.
class EnvelopeCodec {
public:
    /// True when the body carries "client", "timestamp", "data" and a "sign" equal to the
    /// signature of the first three.
    static bool signatureValid(const FormBody& body);
    /// The parameters of a signed body: strict Base64, AES-CBC with the request key, UTF-8 JSON
    /// object. nullopt when any step fails.
    static std::optional<Json> decodeParams(const std::string& data);
    /// The reply body {"data": Base64(AES(envelope))} for an envelope.
    static std::string encodeReply(const Json& envelope);
    /// The client side, for tests and tools: the envelope read back from a reply body.
    static std::optional<Json> decodeReply(const std::string& replyBody);
    /// Compact JSON as the wire carries it (UTF-8 as is, no spaces).
    static std::string dump(const Json& value);
};
