#pragma once

#include "host/client/binary_messenger.h"
#include "host/engine/desktop_host_plugin_api.h"

#include <map>
#include <string>

namespace desktop_host {

// The messenger over the engine's C interface. It keeps the handlers it registered and removes
// them from the engine when it goes away, so the engine never calls into a freed handler.
class BinaryMessengerImpl : public BinaryMessenger {
public:
    explicit BinaryMessengerImpl(DesktopHostMessengerRef messenger) : messenger_(messenger) {}
    ~BinaryMessengerImpl() override;
    BinaryMessengerImpl(const BinaryMessengerImpl&) = delete;
    BinaryMessengerImpl& operator=(const BinaryMessengerImpl&) = delete;

    bool send(const std::string& channel, const uint8_t* message,
              size_t messageSize) const override;
    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

private:
    static void forwardMessage(DesktopHostMessengerRef messenger, const DesktopHostMessage* message,
                               void* userData);

    DesktopHostMessengerRef messenger_;
    // Map nodes keep their address, so each one serves as the engine callback's user data.
    std::map<std::string, BinaryMessageHandler> handlers_;
};

} // namespace desktop_host
