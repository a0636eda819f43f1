#include "model/json_text.h"

#include <algorithm>

// Copying, comparing or dumping a value recurses once per level of nesting, so a reply of a few
// hundred kilobytes of brackets would exhaust the stack of whichever thread touches it. The
// parser itself does not recurse; a plain scan ahead keeps parsing at full speed, where a
// parser callback would make every reply several times slower to read.
std::optional<Json> JsonText::parse(QByteArrayView text) {
    if (nestingDepth(text) > kMaxDepth)
        return std::nullopt;
    const char* begin = text.data();
    Json value = Json::parse(begin, begin + text.size(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

int JsonText::nestingDepth(QByteArrayView text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}
