#include "host/client/engine_method_result.h"

namespace desktop_host {

EngineMethodResult::~EngineMethodResult() {
    if (!answered()) {
        notImplemented();
    }
}

void EngineMethodResult::successInternal(const EncodableValue& result) {
    const std::vector<uint8_t> bytes = codec_->encodeSuccessEnvelope(result);
    reply_(bytes.data(), bytes.size());
}

void EngineMethodResult::errorInternal(const std::string& code, const std::string& message,
                                       const EncodableValue* details) {
    const std::vector<uint8_t> bytes = codec_->encodeErrorEnvelope(code, message, details);
    reply_(bytes.data(), bytes.size());
}

void EngineMethodResult::notImplementedInternal() {
    reply_(nullptr, 0);
}

} // namespace desktop_host
