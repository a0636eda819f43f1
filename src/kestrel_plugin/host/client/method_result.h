#pragma once

#include "host/client/encodable_value.h"

#include <string>

namespace desktop_host {

// The answer to one method call. Only the first of success, error or notImplemented is sent; the
// later ones are refused and return false.
class MethodResult {
public:
    MethodResult() = default;
    virtual ~MethodResult() = default;
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    bool success(const EncodableValue& result = EncodableValue());
    bool error(const std::string& code, const std::string& message = {},
               const EncodableValue* details = nullptr);
    bool notImplemented();

    bool answered() const { return answered_; }

protected:
    virtual void successInternal(const EncodableValue& result) = 0;
    virtual void errorInternal(const std::string& code, const std::string& message,
                               const EncodableValue* details) = 0;
    virtual void notImplementedInternal() = 0;

private:
    bool claim();

    bool answered_ = false;
};

} // namespace desktop_host
