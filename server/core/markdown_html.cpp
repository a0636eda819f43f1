/*
 * Renders a small Markdown dialect to HTML. Renderer splits the text into lines; block() looks at
 * the line at m_at and picks a method that appends to m_out and moves m_at past the lines it used,
 * and html() repeats this to the end. Text inside a block goes through inlineHtml, which sets code
 * spans apart, escapes the rest and only then lets marks() insert tags. Every branch of block()
 * has to advance m_at, or html() would not end.
 */
#include "core/markdown_html.h"

#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

namespace {

bool startsWith(const std::string& s, const std::string& head) {
    // Searching backwards from position 0 can only match at the start, so the rest of the text is
    // not scanned.
    return s.rfind(head, 0) == 0;
}

std::string trimmed(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos)
        return {};
    const size_t to = s.find_last_not_of(" \t");
    return s.substr(from, to - from + 1);
}

// An address the site links to: http(s) as written, a stored path under the upload servers.
std::optional<std::string> address(const std::string& escaped, const std::string& files) {
    // The scheme test is case-sensitive. Other schemes and relative paths such as "a.png" give
    // nullopt, and the caller then leaves the mark as plain text.
    if (startsWith(escaped, "http://") || startsWith(escaped, "https://"))
        return escaped;
    // A browser reads "//host/x" as an address on another host, so it is not taken for a stored
    // path.
    if (startsWith(escaped, "/") && !startsWith(escaped, "//"))
        return files + escaped;
    return std::nullopt;
}

// Every match of `pattern` in `text` replaced by what `made` answers; a match it refuses stays.
std::string replaceEach(const std::string& text, const std::regex& pattern,
                        const std::function<std::optional<std::string>(const std::smatch&)>& made) {
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        // Copies the text between the previous match and this one; `last` then moves behind the
        // match. The iterators point into `text`, which is why the result grows in a separate
        // string.
        out.append(last, m[0].first);
        const auto replacement = made(m);
        out += replacement ? *replacement : m.str();
        last = m[0].second;
    }
    out.append(last, text.cend());
    return out;
}

// Marks of one stretch of escaped text without code.
std::string marks(std::string text, const std::string& files) {
    // The patterns run on escaped text, so the quotes of a video mark appear as &quot; here. They
    // are static because compiling a regex is costly.
    static const std::regex video(
        R"re(\[dplayer url=&quot;(\S+?)&quot; pic=&quot;(\S+?)&quot; /\])re");
    static const std::regex image(R"(!\[([^\]]*)\]\(([^\s)]+)\))");
    static const std::regex link(R"(\[([^\]]+)\]\(([^\s)]+)\))");
    static const std::regex bold(R"(\*\*([^*]+)\*\*)");
    static const std::regex strike(R"(~~([^~]+)~~)");
    // The first and last character inside must not be a space, so "2 * 3 * 4" keeps its stars.
    static const std::regex italic(R"(\*([^*\s](?:[^*]*[^*\s])?)\*)");
    text = replaceEach(text, video, [&](const std::smatch& m) -> std::optional<std::string> {
        const auto src = address(m.str(1), files), pic = address(m.str(2), files);
        if (!src || !pic)
            return std::nullopt;
        return "<video pic=\"" + *pic + "\" src=\"" + *src + "\"></video>";
    });
    // Images come before links: the link pattern would also match the "[a](/b)" within "![a](/b)"
    // and leave the "!" behind.
    text = replaceEach(text, image, [&](const std::smatch& m) -> std::optional<std::string> {
        const auto src = address(m.str(2), files);
        if (!src)
            return std::nullopt;
        return "<img src=\"" + *src + "\" alt=\"" + m.str(1) + "\">";
    });
    text = replaceEach(text, link, [&](const std::smatch& m) -> std::optional<std::string> {
        const auto href = address(m.str(2), files);
        if (!href)
            return std::nullopt;
        return "<a href=\"" + *href + "\">" + m.str(1) + "</a>";
    });
    // Bold comes before italic, which would otherwise match the inner "*a*" of "**a**".
    text = std::regex_replace(text, bold, "<strong>$1</strong>");
    text = std::regex_replace(text, strike, "<del>$1</del>");
    return std::regex_replace(text, italic, "<em>$1</em>");
}

// One line's inline markup: code spans (a run of backticks to the next run of the same length)
// keep their text as it is; the rest takes the marks.
std::string inlineHtml(const std::string& raw, const std::string& files) {
    std::string out, plain;
    size_t at = 0;
    while (at < raw.size()) {
        if (raw[at] != '`') {
            plain += raw[at++];
            continue;
        }
        // Becomes the length of the backtick run, also when the run reaches the end of the line.
        size_t run = raw.find_first_not_of('`', at);
        run = (run == std::string::npos ? raw.size() : run) - at;
        const std::string fence(run, '`');
        size_t close = raw.find(fence, at + run);
        // The fence may have been found at the start of a longer run, which does not close the
        // span; the search then goes on behind that run. In "`a``b`" the double run is skipped and
        // the code is "a``b".
        while (close != std::string::npos && close + run < raw.size() && raw[close + run] == '`')
            close = raw.find(fence, raw.find_first_not_of('`', close));
        // With no closing run the backticks stay as text, and scanning goes on right after them,
        // so a later run can still open a span.
        if (close == std::string::npos) {
            plain += fence;
            at += run;
            continue;
        }
        // Text before the span takes its marks on its own, so a "**" before a code span never
        // pairs with one after it.
        out += marks(MarkdownHtml::escape(plain), files);
        plain.clear();
        out += "<code>" + MarkdownHtml::escape(raw.substr(at + run, close - at - run)) + "</code>";
        at = close + run;
    }
    return out + marks(MarkdownHtml::escape(plain), files);
}

struct ListItem {
    size_t indent;
    bool ordered;
    std::string text;
};

// "- x", "* x", "+ x" or "12. x", with its indent (a tab counts four).
std::optional<ListItem> listItem(const std::string& line) {
    size_t indent = 0, at = 0;
    // "\t- x" and four spaces before "- x" both give an indent of 4, hence the same depth.
    for (; at < line.size() && (line[at] == ' ' || line[at] == '\t'); ++at)
        indent += line[at] == '\t' ? 4 : 1;
    const std::string rest = line.substr(at);
    if (rest.size() >= 2 && (rest[0] == '-' || rest[0] == '*' || rest[0] == '+') && rest[1] == ' ')
        return ListItem{indent, false, rest.substr(2)};
    // At most nine digits count, so a ten-digit number is no marker. For "12. x" digits is 2 and
    // the text starts at 4. The number itself is dropped.
    size_t digits = 0;
    while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits > 0 && rest.size() > digits + 1 && rest[digits] == '.' && rest[digits + 1] == ' ')
        return ListItem{indent, true, rest.substr(digits + 2)};
    return std::nullopt;
}

// Needs three or more of one character with nothing between them; "- - -" does not pass and is
// read as a list item.
bool separator(const std::string& line) {
    const std::string t = trimmed(line);
    return t.size() >= 3 && (t.find_first_not_of('-') == std::string::npos ||
                             t.find_first_not_of('*') == std::string::npos ||
                             t.find_first_not_of('_') == std::string::npos);
}

// Outer pipes are optional: "| a | b |" and "a | b" both give "a" and "b".
std::vector<std::string> cells(const std::string& line) {
    std::string t = trimmed(line);
    if (startsWith(t, "|"))
        t.erase(0, 1);
    if (!t.empty() && t.back() == '|')
        t.pop_back();
    std::vector<std::string> out;
    std::stringstream in(t);
    for (std::string cell; std::getline(in, cell, '|');)
        out.push_back(trimmed(cell));
    // getline yields nothing after a final delimiter. "a||" is "a|" by now, and its empty second
    // cell has to be added by hand.
    if (!t.empty() && t.back() == '|')
        out.emplace_back();
    return out;
}

// True for the line under a table's header, such as "| --- | :-: |". Colons are accepted, but
// table() skips this line and sets no alignment.
bool tableRule(const std::string& line) {
    if (line.find('|') == std::string::npos || line.find('-') == std::string::npos)
        return false;
    for (const std::string& cell : cells(line))
        if (cell.empty() || cell.find_first_not_of("-:") != std::string::npos)
            return false;
    return true;
}

// Holds the state of one rendering; the reading position and output are not reset, so each text
// needs its own object.
class Renderer {
public:
    Renderer(const std::string& markdown, const std::string& files) : m_files(files) {
        std::istringstream in(markdown);
        for (std::string line; std::getline(in, line);) {
            // getline leaves the "\r" of CRLF line ends in place.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_lines.push_back(line);
        }
    }

    std::string html() {
        while (m_at < m_lines.size())
            block();
        return m_out;
    }

private:
    // The order of the tests decides mixed cases: "- a | b" above a table rule is a list item, not
    // a table header. heading() writes its output while testing, so it must be called once for a
    // line. Lines that match nothing each become a paragraph of their own and are not joined.
    void block() {
        const std::string& line = m_lines[m_at];
        const std::string t = trimmed(line);
        if (t.empty()) {
            ++m_at;
        } else if (startsWith(t, "```")) {
            code();
        } else if (heading(t)) {
            ++m_at;
        } else if (separator(line)) {
            m_out += "<hr>";
            ++m_at;
        } else if (startsWith(t, ">")) {
            quote();
        } else if (listItem(line)) {
            list();
        } else if (line.find('|') != std::string::npos && m_at + 1 < m_lines.size() &&
                   tableRule(m_lines[m_at + 1])) {
            table();
        } else {
            m_out += "<p>" + inlineHtml(t, m_files) + "</p>";
            ++m_at;
        }
    }

    bool heading(const std::string& t) {
        size_t level = 0;
        while (level < t.size() && level < 6 && t[level] == '#')
            ++level;
        // Seven "#" stop at level 6 with another "#" next, so the line is no heading; nor is a
        // lone "##". "## a" becomes an h2.
        if (level == 0 || level >= t.size() || t[level] != ' ')
            return false;
        const std::string h = "h" + std::to_string(level);
        m_out += "<" + h + ">" + inlineHtml(trimmed(t.substr(level + 1)), m_files) + "</" + h + ">";
        return true;
    }

    // From a fence to the next line that ends in one; the fence's own line may hold code, as
    // the toolbar writes it ("```" + text + "```").
    void code() {
        std::string first = trimmed(m_lines[m_at]).substr(3);
        std::vector<std::string> body;
        ++m_at;
        // Handles a block that closes on its opening line: "```a```" leaves "a```" here, and the
        // code is "a".
        if (first.size() >= 3 && first.compare(first.size() - 3, 3, "```") == 0) {
            body.push_back(first.substr(0, first.size() - 3));
        } else {
            // Text after the opening fence is kept as the first line of code, not read as a
            // language name.
            if (!first.empty())
                body.push_back(first);
            // Without a closing fence the block runs to the end of the text.
            for (; m_at < m_lines.size(); ++m_at) {
                const std::string& line = m_lines[m_at];
                const size_t end = line.find_last_not_of(" \t");
                // `end` is the last visible character. For "x = 1;```" it is 8, the fence starts
                // at 6, and the six characters before it still belong to the code.
                if (end != std::string::npos && end >= 2 && line.compare(end - 2, 3, "```") == 0) {
                    if (end > 2)
                        body.push_back(line.substr(0, end - 2));
                    ++m_at;
                    break;
                }
                body.push_back(line);
            }
        }
        std::string text;
        // Breaks go only between lines, so the block neither starts nor ends with an added one.
        for (size_t i = 0; i < body.size(); ++i)
            text += (i ? "\n" : "") + MarkdownHtml::escape(body[i]);
        m_out += "<pre><code>" + text + "</code></pre>";
    }

    void quote() {
        m_out += "<blockquote>";
        for (; m_at < m_lines.size(); ++m_at) {
            const std::string t = trimmed(m_lines[m_at]);
            if (!startsWith(t, ">"))
                break;
            // One ">" is removed, so ">> a" shows "> a" in the same quote. A bare ">" adds no
            // paragraph but keeps the quote going.
            const std::string inner = trimmed(t.substr(1));
            if (!inner.empty())
                m_out += "<p>" + inlineHtml(inner, m_files) + "</p>";
        }
        m_out += "</blockquote>";
    }

    // Consecutive list lines; a deeper indent opens a list inside the item above it.
    void list() {
        // One entry for each list not yet closed, outermost first. The last item of each is open
        // as well, which is why close() ends an item and its list together.
        struct Open {
            size_t indent;
            bool ordered;
        };
        std::vector<Open> open;
        const auto tag = [](bool ordered) { return std::string(ordered ? "ol" : "ul"); };
        const auto close = [&] {
            m_out += "</li></" + tag(open.back().ordered) + ">";
            open.pop_back();
        };
        for (; m_at < m_lines.size(); ++m_at) {
            const auto item = listItem(m_lines[m_at]);
            if (!item)
                break;
            // Leaves the deeper lists first. "- a", "  - b", "- c" gives
            // <ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>: c closes b's list, then continues
            // a's.
            while (!open.empty() && item->indent < open.back().indent)
                close();
            if (!open.empty() && item->indent == open.back().indent &&
                item->ordered == open.back().ordered) {
                m_out += "</li>";
            } else {
                // At the same indent this is a change between bullets and numbers, so the old list
                // ends before the new one starts. A deeper item skips this and nests.
                if (!open.empty() && item->indent == open.back().indent)
                    close();
                m_out += "<" + tag(item->ordered) + ">";
                open.push_back({item->indent, item->ordered});
            }
            // Left open: a deeper item that follows opens its list inside this one.
            m_out += "<li>" + checkBox(item->text);
        }
        // Any line that is no list item, a blank one included, ends all the open lists.
        while (!open.empty())
            close();
    }

    // The box needs a space after it, hence the four characters cut. It is written as a symbol,
    // not as a form control.
    std::string checkBox(const std::string& text) const {
        if (startsWith(text, "[ ] "))
            return "☐ " + inlineHtml(text.substr(4), m_files);
        if (startsWith(text, "[x] ") || startsWith(text, "[X] "))
            return "☑ " + inlineHtml(text.substr(4), m_files);
        return inlineHtml(text, m_files);
    }

    void table() {
        m_out += "<table><tr>";
        for (const std::string& cell : cells(m_lines[m_at]))
            m_out += "<th>" + inlineHtml(cell, m_files) + "</th>";
        m_out += "</tr>";
        // Skips the header and the rule line, which block() has already tested. Rows keep their
        // own number of cells and are not padded to the header's.
        for (m_at += 2; m_at < m_lines.size(); ++m_at) {
            const std::string& line = m_lines[m_at];
            if (trimmed(line).empty() || line.find('|') == std::string::npos)
                break;
            m_out += "<tr>";
            for (const std::string& cell : cells(line))
                m_out += "<td>" + inlineHtml(cell, m_files) + "</td>";
            m_out += "</tr>";
        }
        m_out += "</table>";
    }

    // A reference to the caller's string, which has to outlive the Renderer.
    const std::string& m_files;
    std::vector<std::string> m_lines;
    size_t m_at = 0;
    std::string m_out;
};

} // namespace

// Single quotes are left alone, so attributes built from escaped text must be put in double
// quotes, as marks() does.
std::string MarkdownHtml::escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::string MarkdownHtml::render(const std::string& markdown, const std::string& filesUrl) {
    return Renderer(markdown, filesUrl).html();
}
