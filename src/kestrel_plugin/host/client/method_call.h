#pragma once

#include "host/client/encodable_value.h"

#include <string>

namespace desktop_host {

// A decoded method call: the method's name and its arguments (null when it has none).
class MethodCall {
public:
    MethodCall(std::string methodName, EncodableValue arguments)
        : methodName_(std::move(methodName)), arguments_(std::move(arguments)) {}

    const std::string& methodName() const { return methodName_; }
    const EncodableValue& arguments() const { return arguments_; }

private:
    std::string methodName_;
    EncodableValue arguments_;
};

} // namespace desktop_host
