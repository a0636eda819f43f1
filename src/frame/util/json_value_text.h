#pragma once

#include "model/json.h"

#include <QString>

namespace Utils {

/// A JSON value in its text form: a text as it is, an integer in decimal, a whole real with
/// ".0" (3.0 gives "3.0"), another real in its shortest form, true and false as words, null and
/// an absent value as the empty text, a list or map as its compact JSON.
QString jsonText(const Json& value);

/// `jsonText` of `map[key]`; the empty text when `map` is not a map or lacks the key.
QString jsonText(const Json& map, const char* key);

} // namespace Utils
