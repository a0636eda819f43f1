#include "html_body/html_body_bounds.h"

#include "html_body/html_body_builder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Elements without an end tag.
bool isVoidName(std::string_view n) {
    static constexpr std::string_view names[] = {
        "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr", "image",
        "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};
    for (std::string_view v : names)
        if (n == v)
            return true;
    return false;
}

// Elements that a second one of their kind closes ("<p>a<p>b" is two
// paragraphs).
bool closesItsKind(std::string_view n) {
    static constexpr std::string_view names[] = {"p",  "li", "dt", "dd", "option", "optgroup",
                                                 "tr", "td", "th", "rb", "rt",     "rp"};
    for (std::string_view v : names)
        if (n == v)
            return true;
    return false;
}

// Elements that are never shown and whose content is not markup: left out
// whole.
bool isHiddenRaw(std::string_view n) {
    return n == "script" || n == "style" || n == "title" || n == "iframe" || n == "noscript" ||
           n == "noframes" || n == "noembed";
}

// Elements that the parser keeps in its list of formatting to open again in
// every new block until their own end tag: each one open multiplies the
// elements of every paragraph after it.
bool isFormatting(std::string_view n) {
    static constexpr std::string_view names[] = {"a",      "b",      "big",  "code", "em",
                                                 "font",   "i",      "nobr", "s",    "small",
                                                 "strike", "strong", "tt",   "u"};
    for (std::string_view v : names)
        if (n == v)
            return true;
    return false;
}

// Elements whose content is text up to their end tag.
bool isShownRaw(std::string_view n) {
    return n == "textarea" || n == "xmp";
}

std::uint32_t nameKey(std::string_view n) {
    std::uint32_t h = 2166136261u;
    for (char c : n)
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// Where the markup construct that starts at `from` (a "<") ends: after its ">",
// or the text's end. Quoted attribute values may hold ">".
qsizetype tagEnd(const QByteArray& s, qsizetype from) {
    char quote = 0;
    for (qsizetype i = from + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            if (i > 0 && (s[i - 1] == '=' || isTagSpace(s[i - 1])))
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return s.size();
}

// Where the end tag "</name" that closes raw content starting at `from` begins;
// the text's end when there is none.
qsizetype rawEnd(const QByteArray& s, qsizetype from, std::string_view name) {
    for (qsizetype i = s.indexOf("</", from); i >= 0; i = s.indexOf("</", i + 2)) {
        if (i + 2 + qsizetype(name.size()) > s.size())
            break;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = lower(s[i + 2 + qsizetype(k)]) == name[k];
        if (same)
            return i;
    }
    return s.size();
}

// One pass over the text, tag by tag, keeping the elements open as written.
class TagBounder {
public:
    explicit TagBounder(const QByteArray& s) : m_s(s), m_n(s.size()) { m_out.reserve(s.size()); }

    QByteArray run() {
        while (m_i < m_n && step()) {
        }
        return std::move(m_out);
    }

private:
    // Copies the text up to the next construct and handles that; false at the
    // text's end.
    bool step() {
        const qsizetype lt = m_s.indexOf('<', m_i);
        if (lt < 0) {
            m_out.append(m_s.constData() + m_i, m_n - m_i);
            return false;
        }
        m_out.append(m_s.constData() + m_i, lt - m_i);
        m_i = lt;
        if (m_i + 1 >= m_n) {
            m_out.append('<');
            return false;
        }
        const char next = m_s[m_i + 1];
        if (next == '!') {
            skipComment();
            return true;
        }
        const bool closing = next == '/';
        const qsizetype nameAt = m_i + (closing ? 2 : 1);
        if (nameAt >= m_n || !isLetter(m_s[nameAt])) {
            if (closing || next == '?') {
                m_i = tagEnd(m_s, m_i); // "</ x>", "<?x>": a bogus comment
            } else {
                m_out.append('<'); // a "<" that starts no tag is text
                ++m_i;
            }
            return true;
        }
        qsizetype k = nameAt;
        m_name.clear();
        while (k < m_n && !isTagSpace(m_s[k]) && m_s[k] != '/' && m_s[k] != '>')
            m_name += lower(m_s[k++]);
        const qsizetype end = tagEnd(m_s, k - 1);
        if (closing) {
            endTag(end);
            return true;
        }
        return startTag(end);
    }

    // A comment, a doctype or a bogus comment: nothing shown.
    void skipComment() {
        if (m_s.mid(m_i, 4) == "<!--") {
            const qsizetype close = m_s.indexOf("-->", m_i + 4);
            m_i = close < 0 ? m_n : close + 3;
        } else {
            m_i = tagEnd(m_s, m_i);
        }
    }

    void popTo(std::uint32_t key) {
        while (!m_open.empty()) {
            const std::uint32_t k = m_open.back();
            m_open.pop_back();
            --m_openCount[k];
            if (k == key)
                return;
        }
    }

    // The innermost taken-out element of the name, when it is near the top,
    // closes without a trace; an end tag of a kept element closes what was taken
    // out inside it.
    void endTag(qsizetype end) {
        const std::uint32_t key = nameKey(m_name);
        const qsizetype at = m_i;
        m_i = end;
        if (auto it = m_formattingDropped.find(key);
            it != m_formattingDropped.end() && it->second > 0) {
            --it->second;
            return;
        }
        if (auto it = m_formattingOpen.find(key); it != m_formattingOpen.end() && it->second > 0) {
            --it->second;
            --m_formatting;
        }
        for (size_t d = 0; d < 8 && d < m_dropped.size(); ++d)
            if (m_dropped[m_dropped.size() - 1 - d] == key) {
                m_dropped.resize(m_dropped.size() - 1 - d);
                return;
            }
        bool keep = false;
        if (auto it = m_openCount.find(key); it != m_openCount.end() && it->second > 0) {
            m_dropped.clear();
            popTo(key);
            keep = true;
        } else if (m_name == "p" || m_name == "br") {
            // A lone "</p>" or "</br>" makes an element of its own.
            keep = m_elements < HtmlBodyBuilder::kMaxElements;
            m_elements += keep;
        }
        if (keep)
            m_out.append(m_s.constData() + at, end - at);
    }

    // A start tag ending at `end`; false when the rest of the text is text.
    bool startTag(qsizetype end) {
        const std::uint32_t key = nameKey(m_name);
        if (isHiddenRaw(m_name)) {
            const qsizetype close = rawEnd(m_s, end, m_name);
            m_i = close < m_n ? tagEnd(m_s, close) : m_n;
            return true;
        }
        if (isShownRaw(m_name)) {
            shownRaw(end);
            return true;
        }
        if (m_name == "plaintext") {
            m_out.append(m_s.constData() + m_i, m_n - m_i); // the rest is text
            return false;
        }
        if (!m_open.empty() && m_open.back() == key && closesItsKind(m_name))
            popTo(key);
        const bool formatting = isFormatting(m_name);
        if (formatting && m_formatting >= HtmlBodyBounds::kMaxFormatting) {
            ++m_formattingDropped[key];
            m_i = end;
            return true;
        }
        const bool isVoid = isVoidName(m_name);
        const bool fits =
            m_elements < HtmlBodyBuilder::kMaxElements &&
            (isVoid || (m_dropped.empty() && m_open.size() < size_t(HtmlBodyBuilder::kMaxDepth)));
        if (fits) {
            ++m_elements;
            m_out.append(m_s.constData() + m_i, end - m_i);
            if (!isVoid) {
                m_open.push_back(key);
                ++m_openCount[key];
            }
            if (formatting) {
                ++m_formattingOpen[key];
                ++m_formatting;
            }
        } else if (!isVoid) {
            m_dropped.push_back(key);
        }
        m_i = end;
        return true;
    }

    // An element whose content is text up to its end tag, kept whole while it
    // fits.
    void shownRaw(qsizetype end) {
        const qsizetype close = rawEnd(m_s, end, m_name);
        const qsizetype after = close < m_n ? tagEnd(m_s, close) : m_n;
        if (m_elements < HtmlBodyBuilder::kMaxElements &&
            m_open.size() < size_t(HtmlBodyBuilder::kMaxDepth)) {
            ++m_elements;
            m_out.append(m_s.constData() + m_i, after - m_i);
        } else {
            // Only the text, which must not turn into markup on its own.
            m_out.append(m_s.mid(end, close - end).replace('<', "&lt;"));
        }
        m_i = after;
    }

    const QByteArray& m_s;
    const qsizetype m_n;
    QByteArray m_out;
    qsizetype m_i = 0;
    std::string m_name;
    std::vector<std::uint32_t> m_open;    // kept elements, innermost last
    std::vector<std::uint32_t> m_dropped; // elements whose start tag was taken out, innermost last
    std::unordered_map<std::uint32_t, int> m_openCount;
    // Formatting elements whose end tag has not come, kept and taken out, by
    // name.
    std::unordered_map<std::uint32_t, int> m_formattingOpen;
    std::unordered_map<std::uint32_t, int> m_formattingDropped;
    int m_formatting = 0;
    int m_elements = 0;
};

} // namespace

namespace HtmlBodyBounds {

QByteArray boundTags(const QByteArray& html) {
    return TagBounder(html).run();
}

} // namespace HtmlBodyBounds
