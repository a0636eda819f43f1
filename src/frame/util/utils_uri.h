#pragma once

#include <QString>

namespace Utils {

/// The URI-component encoding of `text` (as JavaScript's encodeURIComponent): every byte of its
/// UTF-8 form but letters, digits and "-_.!~*'()" written as "%XX".
QString encodeComponent(const QString& text);

} // namespace Utils
