#pragma once

#include "host/client/method_call.h"
#include "host/client/method_envelope.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop_host {

// Method calls and their answers in the standard codec: a call is its name (a string value) then
// its arguments (one value); a success is 0 then the result; an error is 1 then the code, the
// message (or null) and the details (or null). One shared instance serves every channel.
class StandardMethodCodec {
public:
    static const StandardMethodCodec& getInstance();

    StandardMethodCodec(const StandardMethodCodec&) = delete;
    StandardMethodCodec& operator=(const StandardMethodCodec&) = delete;

    std::vector<uint8_t> encodeMethodCall(const MethodCall& call) const;
    // Null unless the bytes are exactly a string name followed by one value.
    std::unique_ptr<MethodCall> decodeMethodCall(const uint8_t* data, size_t size) const;

    std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result) const;
    // An empty message is sent as null.
    std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::string& message,
                                             const EncodableValue* details) const;
    // Empty for bytes that are neither envelope, the empty answer included.
    std::optional<MethodEnvelope> decodeEnvelope(const uint8_t* data, size_t size) const;

private:
    StandardMethodCodec() = default;
};

} // namespace desktop_host
