#pragma once

#include "model/json.h"

#include <QString>

/// The two forms in which `Utils::jsonText` writes a value that is not a text. In both a text is
/// itself, an integer is in decimal, and null or an absent value is the empty text.
enum class JsonTextForm {
    /// The value as it came, to be sent back or compared as it was (an id, a cursor): a whole
    /// real with ".0" (3.0 gives "3.0"), another real in its shortest form, true and false as
    /// words, a list or map as its compact JSON.
    Json,
    /// The value as a reader sees it: a real in six significant digits (3.0 gives "3"), true and
    /// false as "1" and "0", a list or map as the empty text.
    Shown,
};

namespace Utils {

/// The one reader of a JSON value as text, in `form`.
QString jsonText(const Json& value, JsonTextForm form = JsonTextForm::Json);

/// `jsonText` of `map[key]`; the empty text when `map` is not a map or lacks the key.
QString jsonText(const Json& map, const char* key, JsonTextForm form = JsonTextForm::Json);

} // namespace Utils
