/*
 * Lets one answer through per object: each public method must win claim before it reaches its
 * virtual hook.
 */
#include "host/client/method_result.h"

namespace desktop_host {

bool MethodResult::claim() {
    if (answered_) {
        return false;
    }
    // Set before the hook runs, so an answer tried from inside the hook is refused, and stays set
    // if the hook throws.
    answered_ = true;
    return true;
}

bool MethodResult::success(const EncodableValue& result) {
    if (!claim()) {
        return false;
    }
    successInternal(result);
    return true;
}

bool MethodResult::error(const std::string& code, const std::string& message,
                         const EncodableValue* details) {
    if (!claim()) {
        return false;
    }
    errorInternal(code, message, details);
    return true;
}

bool MethodResult::notImplemented() {
    if (!claim()) {
        return false;
    }
    notImplementedInternal();
    return true;
}

} // namespace desktop_host
