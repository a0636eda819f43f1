#include "host/client/engine_method_result.h"

#include <exception>

namespace desktop_host {

EngineMethodResult::~EngineMethodResult() {
    if (!answered()) {
        notImplemented();
    }
}

// An answer that cannot be encoded (too large for the codec, or for the memory left) is sent as
// the empty answer, so that the call is still answered exactly once.
void EngineMethodResult::successInternal(const EncodableValue& result) {
    std::vector<uint8_t> bytes;
    try {
        bytes = codec_->encodeSuccessEnvelope(result);
    } catch (const std::exception&) {
        reply_(nullptr, 0);
        return;
    }
    reply_(bytes.data(), bytes.size());
}

void EngineMethodResult::errorInternal(const std::string& code, const std::string& message,
                                       const EncodableValue* details) {
    std::vector<uint8_t> bytes;
    try {
        bytes = codec_->encodeErrorEnvelope(code, message, details);
    } catch (const std::exception&) {
        reply_(nullptr, 0);
        return;
    }
    reply_(bytes.data(), bytes.size());
}

void EngineMethodResult::notImplementedInternal() {
    reply_(nullptr, 0);
}

} // namespace desktop_host
