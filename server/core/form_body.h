#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The fields of an API request's form body, exactly as sent: the body is never percent-decoded,
/// so a "+" of the Base64 "data" stays a "+".
struct FormBody {
    std::optional<std::string> client;
    std::optional<std::string> timestamp;
    std::optional<std::string> data;
    std::optional<std::string> sign;

    /// Splits "client=..&timestamp=..&data=..&sign=..". Each field is split at its first "=",
    /// so "=" inside a value is kept. Absent fields stay empty; the body is refused (nullopt and
    /// `error`) when it is empty, has an empty field, a field without "=", an unknown name or
    /// a name given twice. Pure: no state, no allocation beyond the result.
    static std::optional<FormBody> parse(std::string_view body, std::string* error = nullptr);
};
