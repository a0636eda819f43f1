#pragma once

#include "model/json.h"

#include <QString>

// Tolerant reads of the server's item maps: a missing key or a value of another kind gives the
// neutral value, because the cards draw whatever arrives.
namespace CardFields {

const Json& at(const Json& map, const char* key);
QString text(const Json& map, const char* key);
/// A whole number: an integer as it is, a fraction cut towards zero, a number past the range of
/// qint64 held at its end, a number in text read as such; 0 for NaN and for anything else.
qint64 integer(const Json& map, const char* key);
/// The text under `key`; empty for anything but a text (server text shown as it came).
QString string(const Json& map, const char* key);
/// The number `value` as `integer` reads it.
qint64 integerOf(double value);
/// A value as text whatever its kind ("1" and 1 both give "1"); empty when absent or null.
QString asText(const Json& value);

} // namespace CardFields
