#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace desktop_host {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
// Pairs in wire order, so that a decoded map encodes back to the same bytes.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList,
                 EncodableMap, std::vector<float>>;

// A value of the standard codec; the default value is null.
class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;

    EncodableValue() = default;
    // Without this a string literal would become a bool.
    explicit EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
};

} // namespace desktop_host
