#pragma once

#include "host/client/binary_messenger.h"
#include "host/client/method_call.h"
#include "host/client/method_result.h"
#include "host/client/standard_method_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace desktop_host {

// Receives each decoded call with the result object that answers it; the handler owns the result.
using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel of method calls over a messenger. The handler it sets stays with the messenger,
// so the channel object itself may be released once the handler is set.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger* messenger, std::string name, const StandardMethodCodec* codec)
        : messenger_(messenger), name_(std::move(name)), codec_(codec) {}

    const std::string& name() const { return name_; }

    // A message that does not decode as a method call is answered empty and never reaches the
    // handler. An empty handler removes the channel's handler.
    void setMethodCallHandler(MethodCallHandler handler) const;

    // Sends a call that expects no answer; false when the other side takes no messages.
    bool invokeMethod(const std::string& method, const EncodableValue& arguments) const;

private:
    BinaryMessenger* messenger_;
    std::string name_;
    const StandardMethodCodec* codec_;
};

} // namespace desktop_host
