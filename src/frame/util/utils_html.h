#pragma once

#include <QString>

namespace Utils {

/// Decodes every HTML character reference (named, decimal, hexadecimal) once, then turns each
/// escaped code unit written as two backslashes, "u" and four hex digits into that code unit,
/// so that an escaped surrogate pair comes out as one character.
QString convertEmojiAndHtml(const QString& text);

} // namespace Utils
