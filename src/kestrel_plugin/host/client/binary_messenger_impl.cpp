#include "host/client/binary_messenger_impl.h"

#include <memory>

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
    // Called from C: nothing may be thrown through it. A handler that throws before it has
    // answered gets the empty answer sent for it, so that the message is still answered once.
    auto answered = std::make_shared<bool>(false);
    const DesktopHostMessageResponseHandle* responseHandle = message->response_handle;
    try {
        // A copy, so that a handler which replaces itself does not destroy the function it runs
        // in.
        const BinaryMessageHandler handler = *static_cast<const BinaryMessageHandler*>(userData);
        BinaryReply reply = [messenger, responseHandle, answered](const uint8_t* data,
                                                                  size_t size) {
            if (responseHandle != nullptr && !*answered) {
                *answered = true;
                DesktopHostMessengerSendResponse(messenger, responseHandle, data, size);
            }
        };
        handler(message->message, message->message_size, std::move(reply));
    } catch (...) {
        if (responseHandle != nullptr && !*answered) {
            *answered = true;
            DesktopHostMessengerSendResponse(messenger, responseHandle, nullptr, 0);
        }
    }
}

} // namespace desktop_host
