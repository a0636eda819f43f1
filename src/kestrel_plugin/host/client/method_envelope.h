#pragma once

#include "host/client/encodable_value.h"

#include <optional>
#include <string>

namespace desktop_host {

// A decoded answer to a method call: a success with its value, or an error.
struct MethodEnvelope {
    bool success = false;
    EncodableValue result;
    std::string errorCode;
    std::optional<std::string> errorMessage;
    EncodableValue errorDetails;
};

} // namespace desktop_host
