/*
 * Turns text holding HTML character references and escaped code units into plain characters.
 * References go first, in one left-to-right scan that hands each ampersand to the numeric or the
 * named decoder; a second scan then converts the escaped units. Both decoders append to the
 * caller's output and return how much input they took, where 0 means no reference and leaves the
 * ampersand as ordinary text.
 */
#include "util/utils_html.h"

#include "util/html_entities_table.inc"

#include <algorithm>
#include <string_view>

namespace Utils {

namespace {

using html_detail::HtmlEntity;

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int decimalValue(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// This is a binary search, so kHtmlEntities must stay sorted by name in string_view order, or
// entries could be missed. The name has to match whole, including the trailing ";" where an entry
// has one.
const HtmlEntity* findEntity(std::string_view name) {
    const auto* begin = std::begin(html_detail::kHtmlEntities);
    const auto* end = std::end(html_detail::kHtmlEntities);
    const auto* it =
        std::lower_bound(begin, end, name, [](const HtmlEntity& e, std::string_view n) {
            return std::string_view(e.name) < n;
        });
    return it != end && std::string_view(it->name) == name ? it : nullptr;
}

// Zero adds nothing, so decodeNamed can pass both code points of an entry without testing the
// second.
void appendCodePoint(QString& out, char32_t cp) {
    if (cp == 0)
        return;
    out += QString::fromUcs4(&cp, 1);
}

char32_t numericReplacement(char32_t cp, bool overflow) {
    if (overflow || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    for (const auto& r : html_detail::kHtmlNumericReplacements) {
        if (r.from == cp)
            return r.to;
    }
    return cp;
}

// A numeric reference starting at `i` (just behind "&#"): the length it takes, 0 when none.
qsizetype decodeNumeric(const QString& text, qsizetype i, QString& out) {
    qsizetype j = i;
    const bool hex = j < text.size() && (text[j] == u'x' || text[j] == u'X');
    if (hex)
        ++j;
    const int base = hex ? 16 : 10;
    const qsizetype digitsStart = j;
    char32_t value = 0;
    bool overflow = false;
    for (; j < text.size(); ++j) {
        const int digit = hex ? hexValue(text[j]) : decimalValue(text[j]);
        if (digit < 0)
            break;
        // Growth stops at the first value above 0x10FFFF, so the value cannot wrap round to a
        // valid code point, yet the remaining digits are still consumed as part of the reference.
        if (!overflow) {
            value = value * base + char32_t(digit);
            overflow = value > 0x10FFFF;
        }
    }
    if (j == digitsStart)
        return 0;
    // The semicolon is optional: for "&#x41;" the scan starts at "x", appends "A" and returns 4,
    // and without the semicolon it returns 3.
    if (j < text.size() && text[j] == u';')
        ++j;
    appendCodePoint(out, numericReplacement(value, overflow));
    return j - i;
}

// A named reference starting at `i` (just behind "&"): the length it takes, 0 when none.
// The longest name of the table wins; names without ";" exist only for the legacy references.
qsizetype decodeNamed(const QString& text, qsizetype i, QString& out) {
    std::string name;
    qsizetype j = i;
    while (j < text.size() && isAsciiAlnum(text[j]) && j - i < html_detail::kHtmlEntityNameMax) {
        name += char(text[j].unicode());
        ++j;
    }
    if (name.empty())
        return 0;
    const HtmlEntity* found = nullptr;
    qsizetype taken = 0;
    if (j < text.size() && text[j] == u';') {
        found = findEntity(name + ';');
        taken = qsizetype(name.size()) + 1;
    }
    // Ever shorter prefixes are tried when the full name with ";" is unknown. If "not" is the
    // longest match in the table for "&notit;", 3 characters are taken and "it;" stays as text.
    for (qsizetype length = qsizetype(name.size()); found == nullptr && length > 0; --length) {
        found = findEntity(std::string_view(name).substr(0, size_t(length)));
        taken = length;
    }
    if (found == nullptr)
        return 0;
    appendCodePoint(out, found->first);
    appendCodePoint(out, found->second);
    return taken;
}

QString decodeReferences(const QString& text) {
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        const bool numeric = i + 1 < text.size() && text[i + 1] == u'#';
        const qsizetype start = i + (numeric ? 2 : 1);
        const qsizetype taken =
            numeric ? decodeNumeric(text, start, out) : decodeNamed(text, start, out);
        if (taken == 0) {
            out += text[i++];
            continue;
        }
        // Resuming behind the reference keeps decoded output from being read again: "&amp;lt;"
        // gives "&lt;", not "<".
        i = start + taken;
    }
    return out;
}

// "\\" "\\" "u" and four hex digits become the one UTF-16 code unit they name.
QString decodeEscapedUnits(const QString& text) {
    if (!text.contains(QLatin1String("\\\\u")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // Seven characters must remain, which also keeps text[k] in range below.
        if (i + 7 <= text.size() && text[i] == u'\\' && text[i + 1] == u'\\' &&
            text[i + 2] == u'u') {
            int unit = 0;
            qsizetype k = i + 3;
            for (; k < i + 7; ++k) {
                const int digit = hexValue(text[k]);
                if (digit < 0)
                    break;
                unit = unit * 16 + digit;
            }
            // With fewer than four hex digits this is no escape: one backslash is copied and the
            // scan goes on at the next character.
            if (k == i + 7) {
                out += QChar(char16_t(unit));
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace

QString convertEmojiAndHtml(const QString& text) {
    // With references decoded first, a backslash written as "&#92;" can still form an escape,
    // while an ampersand that comes out of an escape is not decoded again.
    return decodeEscapedUnits(decodeReferences(text));
}

} // namespace Utils
