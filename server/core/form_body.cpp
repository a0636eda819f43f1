/*
 * Splits a request body into its four known fields in one pass from left to right, stopping at the
 * first thing it refuses. A missing field is not an error here and is left for the caller to
 * notice.
 */
#include "core/form_body.h"

namespace {

std::optional<FormBody> fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<FormBody> FormBody::parse(std::string_view body, std::string* error) {
    if (body.empty())
        return fail(error, "empty body");
    FormBody out;
    size_t start = 0;
    // The "<=" makes a trailing "&" yield one more, empty field, so "client=a&" is refused.
    while (start <= body.size()) {
        const size_t amp = body.find('&', start);
        const size_t end = amp == std::string_view::npos ? body.size() : amp;
        const std::string_view field = body.substr(start, end - start);
        if (field.empty())
            return fail(error, "empty field");
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            return fail(error, "field without '='");
        const std::string_view name = field.substr(0, eq);
        std::optional<std::string>* slot = nullptr;
        if (name == "client")
            slot = &out.client;
        else if (name == "timestamp")
            slot = &out.timestamp;
        else if (name == "data")
            slot = &out.data;
        else if (name == "sign")
            slot = &out.sign;
        else
            return fail(error, "unknown field");
        // An empty value counts as given: "sign=&sign=x" is a repeat.
        if (slot->has_value())
            return fail(error, "field given twice");
        *slot = std::string(field.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        // One past the "&"; this may equal the body's size.
        start = amp + 1;
    }
    return out;
}
