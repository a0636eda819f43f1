#include "host/client/binary_messenger_impl.h"

namespace desktop_host {

BinaryMessengerImpl::~BinaryMessengerImpl() {
    for (const auto& entry : handlers_) {
        DesktopHostMessengerSetCallback(messenger_, entry.first.c_str(), nullptr, nullptr);
    }
}

bool BinaryMessengerImpl::send(const std::string& channel, const uint8_t* message,
                               size_t messageSize) const {
    return DesktopHostMessengerSend(messenger_, channel.c_str(), message, messageSize);
}

void BinaryMessengerImpl::setMessageHandler(const std::string& channel,
                                            BinaryMessageHandler handler) {
    if (!handler) {
        DesktopHostMessengerSetCallback(messenger_, channel.c_str(), nullptr, nullptr);
        handlers_.erase(channel);
        return;
    }
    BinaryMessageHandler& stored = handlers_[channel];
    stored = std::move(handler);
    DesktopHostMessengerSetCallback(messenger_, channel.c_str(),
                                    &BinaryMessengerImpl::forwardMessage, &stored);
}

void BinaryMessengerImpl::forwardMessage(DesktopHostMessengerRef messenger,
                                         const DesktopHostMessage* message, void* userData) {
    // A copy, so that a handler which replaces itself does not destroy the function it runs in.
    const BinaryMessageHandler handler = *static_cast<const BinaryMessageHandler*>(userData);
    const DesktopHostMessageResponseHandle* responseHandle = message->response_handle;
    BinaryReply reply = [messenger, responseHandle](const uint8_t* data, size_t size) {
        if (responseHandle != nullptr) {
            DesktopHostMessengerSendResponse(messenger, responseHandle, data, size);
        }
    };
    handler(message->message, message->message_size, std::move(reply));
}

} // namespace desktop_host
