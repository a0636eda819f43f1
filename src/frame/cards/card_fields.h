#pragma once

#include "model/json.h"

#include <QString>

// Tolerant reads of the server's item maps: a missing key or a value of another kind gives the
// neutral value, because the cards draw whatever arrives. These are the screens' readers of a
// shown text (`text`: `Utils::jsonText` in its shown form) and of a whole number (`integer`); a
// text that must keep the JSON form of what came (an id or cursor sent back as it was) is
// `Utils::jsonText` in its JSON form.
namespace CardFields {

/// The value under `key`; null when `map` is not a map or lacks the key.
const Json& at(const Json& map, const char* key);
/// The value under `key` as `asText` writes it.
QString text(const Json& map, const char* key);
/// A whole number: an integer as it is, a fraction cut towards zero, a number past the range of
/// qint64 held at its end, a number in text read as such; 0 for NaN and for anything else.
qint64 integer(const Json& map, const char* key);
/// The text under `key`; empty for anything but a text (server text shown as it came).
QString string(const Json& map, const char* key);
/// The number `value` as `integer` reads it.
qint64 integerOf(double value);
/// A value as a reader sees it: `Utils::jsonText` in `JsonTextForm::Shown` (3.0 gives "3", true
/// gives "1", a list or map the empty text).
QString asText(const Json& value);

} // namespace CardFields
