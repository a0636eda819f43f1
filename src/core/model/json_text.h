#pragma once

#include "model/json.h"

#include <QByteArrayView>

#include <optional>

/// Parses JSON text that comes from outside the program, with a bound on its nesting.
class JsonText {
public:
    /// Deepest nesting of arrays and maps accepted; far beyond anything the server sends.
    static constexpr int kMaxDepth = 256;

    /// The value of `text`; nullopt when it is not JSON or nests deeper than `kMaxDepth`.
    static std::optional<Json> parse(QByteArrayView text);
    /// The deepest nesting of arrays and maps in `text`, strings skipped; exact for valid JSON.
    static int nestingDepth(QByteArrayView text);
};
