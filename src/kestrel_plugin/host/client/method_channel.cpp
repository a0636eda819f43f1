/*
 * Ties a handler to a channel name by wrapping it in a messenger callback that decodes the bytes
 * and passes on the call with a result object. Outgoing calls are encoded and sent without a reply
 * callback.
 */
#include "host/client/method_channel.h"

#include "host/client/engine_method_result.h"

#include <new>

namespace desktop_host {

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
    if (!handler) {
        messenger_->setMessageHandler(name_, nullptr);
        return;
    }
    // Copied so that the lambda does not capture this; the codec must outlive the handler.
    const StandardMethodCodec* codec = codec_;
    messenger_->setMessageHandler(
        name_, [handler = std::move(handler), codec](const uint8_t* message, size_t size,
                                                     BinaryReply reply) {
            std::unique_ptr<MethodCall> call;
            try {
                call = codec->decodeMethodCall(message, size);
            } catch (const std::bad_alloc&) {
                // Too big to decode here: answered like a malformed message.
            }
            if (!call) {
                reply(nullptr, 0);
                return;
            }
            // The result takes over the reply, so a handler that drops it still answers.
            handler(*call, std::make_unique<EngineMethodResult>(std::move(reply), codec));
        });
}

bool MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments) const {
    const std::vector<uint8_t> bytes = codec_->encodeMethodCall(MethodCall(method, arguments));
    return messenger_->send(name_, bytes.data(), bytes.size());
}

} // namespace desktop_host
