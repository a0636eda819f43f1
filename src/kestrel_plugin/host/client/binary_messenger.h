#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace desktop_host {

// Sends the answer to one message; null data with size 0 is the empty answer.
using BinaryReply = std::function<void(const uint8_t* reply, size_t replySize)>;

using BinaryMessageHandler =
    std::function<void(const uint8_t* message, size_t messageSize, BinaryReply reply)>;

// Raw messages on named channels.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // False when the other side takes no messages.
    virtual bool send(const std::string& channel, const uint8_t* message,
                      size_t messageSize) const = 0;
    // Replaces the channel's handler; an empty handler removes it.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

} // namespace desktop_host
