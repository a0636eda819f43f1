#include "html_body/html_body_builder.h"

#include <QFontDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gumbo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

QString attr(const GumboElement& element, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Runs of HTML white space become one blank.
QString collapse(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        if (isSpace(c)) {
            if (!space)
                out += u' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    return out;
}

// All text under `node`, in document order (an explicit stack: no recursion on the depth).
void allText(const GumboNode* node, QString& out) {
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
            n->type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(n->v.text.text);
            continue;
        }
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboVector& children = n->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
}

double headingScale(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_H1:
        return 2.0;
    case GUMBO_TAG_H2:
        return 1.5;
    case GUMBO_TAG_H3:
        return 1.17;
    case GUMBO_TAG_H5:
        return 0.83;
    case GUMBO_TAG_H6:
        return 0.67;
    default:
        return 1.0;
    }
}

bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_TABLE:
        return true;
    default:
        return false;
    }
}

bool skipped(GumboTag tag) {
    return tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
           tag == GUMBO_TAG_TITLE || tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_TEMPLATE ||
           tag == GUMBO_TAG_IFRAME || tag == GUMBO_TAG_OBJECT || tag == GUMBO_TAG_EMBED;
}

// The writer's own bound on the tree's depth, above the text's: the parser adds the elements a
// document implies ("html", "body", a table's body) on top of what the text holds.
constexpr int kWriteDepth = HtmlBodyBuilder::kMaxDepth + 32;

// The longest block the writer makes, in characters; a longer paragraph goes on in a new block.
constexpr int kMaxBlockLength = 4096;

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

// Elements that a second one of their kind closes ("<p>a<p>b" is two paragraphs).
bool closesItsKind(std::string_view n) {
    static constexpr std::string_view names[] = {"p",  "li", "dt", "dd", "option", "optgroup",
                                                 "tr", "td", "th", "rb", "rt",     "rp"};
    for (std::string_view v : names)
        if (n == v)
            return true;
    return false;
}

// Elements that are never shown and whose content is not markup: left out whole.
bool isHiddenRaw(std::string_view n) {
    return n == "script" || n == "style" || n == "title" || n == "iframe" || n == "noscript" ||
           n == "noframes" || n == "noembed";
}

// Elements that the parser keeps in its list of formatting to open again in every new block
// until their own end tag: each one open multiplies the elements of every paragraph after it.
bool isFormatting(std::string_view n) {
    static constexpr std::string_view names[] = {"a",      "b",      "big",  "code", "em",
                                                 "font",   "i",      "nobr", "s",    "small",
                                                 "strike", "strong", "tt",   "u"};
    for (std::string_view v : names)
        if (n == v)
            return true;
    return false;
}

// The most formatting elements open at once; past them their tags are taken out.
constexpr int kMaxFormatting = 12;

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

// Where the markup construct that starts at `from` (a "<") ends: after its ">", or the text's
// end. Quoted attribute values may hold ">".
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

// Where the end tag "</name" that closes raw content starting at `from` begins; the text's end
// when there is none.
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

// The text with every tag past the bounds taken out, its content kept where it stands: start
// tags that would open an element deeper than `kMaxDepth`, or past the `kMaxElements`th, and
// their end tags; comments and hidden raw elements (scripts, styles) go whole. A cheap pass of
// its own, so that the parser, whose work grows with the square of the depth, never sees a
// deeper tree. Its depth follows the tags as written, with the closing rules that keep ordinary
// bodies shallow ("<p>" closes an open "<p>", an end tag closes what is open inside its
// element), so it is never below the tree's; text and pictures within the bounds are untouched.
QByteArray boundTags(const QByteArray& s) {
    QByteArray out;
    out.reserve(s.size());
    std::vector<std::uint32_t> open;    // kept elements, innermost last
    std::vector<std::uint32_t> dropped; // elements whose start tag was taken out, innermost last
    std::unordered_map<std::uint32_t, int> openCount;
    // Formatting elements whose end tag has not come, kept and taken out, by name.
    std::unordered_map<std::uint32_t, int> formattingOpen;
    std::unordered_map<std::uint32_t, int> formattingDropped;
    int formatting = 0;
    int elements = 0;
    std::string name;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto popTo = [&](std::uint32_t key) {
        while (!open.empty()) {
            const std::uint32_t k = open.back();
            open.pop_back();
            --openCount[k];
            if (k == key)
                return;
        }
    };
    while (i < n) {
        const qsizetype lt = s.indexOf('<', i);
        if (lt < 0) {
            out.append(s.constData() + i, n - i);
            break;
        }
        out.append(s.constData() + i, lt - i);
        i = lt;
        if (i + 1 >= n) {
            out.append('<');
            break;
        }
        const char next = s[i + 1];
        if (next == '!') {
            // A comment, a doctype or a bogus comment: nothing shown.
            qsizetype end;
            if (s.mid(i, 4) == "<!--") {
                const qsizetype close = s.indexOf("-->", i + 4);
                end = close < 0 ? n : close + 3;
            } else {
                end = tagEnd(s, i);
            }
            i = end;
            continue;
        }
        const bool closing = next == '/';
        const qsizetype nameAt = i + (closing ? 2 : 1);
        if (nameAt >= n || !isLetter(s[nameAt])) {
            if (closing || next == '?') {
                i = tagEnd(s, i); // "</ x>", "<?x>": a bogus comment
                continue;
            }
            out.append('<'); // a "<" that starts no tag is text
            ++i;
            continue;
        }
        qsizetype k = nameAt;
        name.clear();
        while (k < n && !isTagSpace(s[k]) && s[k] != '/' && s[k] != '>')
            name += lower(s[k++]);
        const qsizetype end = tagEnd(s, k - 1);
        const std::uint32_t key = nameKey(name);
        if (closing) {
            // The innermost taken-out element of the name, when it is near the top, closes
            // without a trace; an end tag of a kept element closes what was taken out inside it.
            bool keep = false;
            bool closedDropped = false;
            if (auto it = formattingDropped.find(key);
                it != formattingDropped.end() && it->second > 0) {
                --it->second;
                i = end;
                continue;
            }
            if (auto it = formattingOpen.find(key); it != formattingOpen.end() && it->second > 0) {
                --it->second;
                --formatting;
            }
            for (size_t d = 0; d < 8 && d < dropped.size() && !closedDropped; ++d)
                if (dropped[dropped.size() - 1 - d] == key) {
                    dropped.resize(dropped.size() - 1 - d);
                    closedDropped = true;
                }
            if (!closedDropped) {
                if (auto it = openCount.find(key); it != openCount.end() && it->second > 0) {
                    dropped.clear();
                    popTo(key);
                    keep = true;
                } else if (name == "p" || name == "br") {
                    // A lone "</p>" or "</br>" makes an element of its own.
                    keep = elements < HtmlBodyBuilder::kMaxElements;
                    elements += keep;
                }
            }
            if (keep)
                out.append(s.constData() + i, end - i);
            i = end;
            continue;
        }
        if (isHiddenRaw(name)) {
            const qsizetype close = rawEnd(s, end, name);
            i = close < n ? tagEnd(s, close) : n;
            continue;
        }
        if (isShownRaw(name)) {
            const qsizetype close = rawEnd(s, end, name);
            const qsizetype after = close < n ? tagEnd(s, close) : n;
            if (elements < HtmlBodyBuilder::kMaxElements &&
                open.size() < size_t(HtmlBodyBuilder::kMaxDepth)) {
                ++elements;
                out.append(s.constData() + i, after - i);
            } else {
                // Only the text, which must not turn into markup on its own.
                out.append(s.mid(end, close - end).replace('<', "&lt;"));
            }
            i = after;
            continue;
        }
        if (name == "plaintext") {
            out.append(s.constData() + i, n - i); // the rest is text
            break;
        }
        if (!open.empty() && open.back() == key && closesItsKind(name))
            popTo(key);
        if (isFormatting(name)) {
            if (formatting >= kMaxFormatting) {
                ++formattingDropped[key];
                i = end;
                continue;
            }
        }
        const bool isVoid = isVoidName(name);
        const bool fits =
            elements < HtmlBodyBuilder::kMaxElements &&
            (isVoid || (dropped.empty() && open.size() < size_t(HtmlBodyBuilder::kMaxDepth)));
        if (fits) {
            ++elements;
            out.append(s.constData() + i, end - i);
            if (!isVoid) {
                open.push_back(key);
                ++openCount[key];
            }
            if (isFormatting(name)) {
                ++formattingOpen[key];
                ++formatting;
            }
        } else if (!isVoid) {
            dropped.push_back(key);
        }
        i = end;
    }
    return out;
}

// Writes the parsed tree into the document. Block elements start a block of their own; the
// text between them is written with HTML's white-space collapsing, except inside "pre".
class Writer {
public:
    Writer(QTextDocument* doc, const HtmlBodyStyle& style, std::vector<HtmlBodyObject>& objects)
        : m_doc(doc), m_style(style), m_objects(objects), m_cursor(doc) {
        m_base.setForeground(QColor::fromRgba(style.textColor));
        m_base.setFont(style.font);
        m_blockBase.setTopMargin(0);
        m_blockBase.setBottomMargin(0);
        m_blockBase.setLeftMargin(0);
        m_blockBase.setRightMargin(0);
        const double px = style.font.pixelSize() > 0 ? style.font.pixelSize()
                                                     : style.font.pointSizeF() * 96.0 / 72.0;
        m_blockBase.setLineHeight(std::round(px * style.lineHeightRem),
                                  QTextBlockFormat::MinimumHeight);
        m_cursor.setBlockFormat(m_blockBase);
        m_cursor.setBlockCharFormat(m_base);
        m_cursor.setCharFormat(m_base);
    }

    /// Writes the tree under `root`; stops early, leaving the document short, once `cancel` is
    /// set. The walk keeps its own stack, so the input's depth never reaches the call stack.
    void write(const GumboNode* root, const std::atomic<bool>* cancel) {
        // One edit for the whole body: outside an edit the cursor measures its line after every
        // insertion, which costs the whole block each time.
        m_cursor.beginEditBlock();
        walk(root, cancel);
        m_cursor.endEditBlock();
    }

private:
    void walk(const GumboNode* root, const std::atomic<bool>* cancel) {
        std::vector<Frame> stack;
        enter(root, m_base, stack);
        unsigned steps = 0;
        while (!stack.empty()) {
            if (cancel && (++steps & 1023u) == 0 && cancel->load(std::memory_order_relaxed))
                return;
            Frame& top = stack.back();
            if (top.next < top.children->length) {
                const auto* child = static_cast<const GumboNode*>(top.children->data[top.next++]);
                const QTextCharFormat cf = top.cf; // `enter` may move the frames
                enter(child, cf, stack);
                continue;
            }
            const Frame done = std::move(stack.back());
            stack.pop_back();
            leave(done);
        }
    }

private:
    // What an element does once its children are written.
    enum class Exit { None, List, Item, Element };
    struct Frame {
        const GumboVector* children;
        QTextCharFormat cf;
        unsigned next;
        Exit exit;
        GumboTag tag;
        bool block;
    };

    void enter(const GumboNode* n, const QTextCharFormat& cf, std::vector<Frame>& stack) {
        switch (n->type) {
        case GUMBO_NODE_DOCUMENT:
            stack.push_back({&n->v.document.children, cf, 0, Exit::None, GUMBO_TAG_UNKNOWN, false});
            return;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text(QString::fromUtf8(n->v.text.text), cf);
            return;
        case GUMBO_NODE_ELEMENT:
            element(n, cf, stack);
            return;
        default:
            return;
        }
    }

    void leave(const Frame& f) {
        switch (f.exit) {
        case Exit::None:
            return;
        case Exit::List:
            m_lists.pop_back();
            m_pendingBlock = true;
            return;
        case Exit::Item:
            m_pendingBlock = true;
            return;
        case Exit::Element:
            if (f.tag == GUMBO_TAG_PRE)
                --m_pre;
            if (f.tag == GUMBO_TAG_BLOCKQUOTE)
                --m_quoteDepth;
            if (f.block)
                m_pendingBlock = true;
            return;
        }
    }

    // A new block for the next content, unless the current one is still empty.
    void startBlock(const QTextBlockFormat& bf) {
        if (m_hasContent)
            m_cursor.insertBlock(bf, m_base);
        else
            m_cursor.setBlockFormat(bf);
        m_hasContent = false;
        m_pendingBlock = false;
        m_lastSpace = true;
    }

    void beforeInline() {
        if (m_pendingBlock)
            startBlock(currentBlockFormat());
    }

    QTextBlockFormat currentBlockFormat() const {
        QTextBlockFormat bf = m_blockBase;
        bf.setLeftMargin(m_quoteDepth * 16.0);
        if (m_pre > 0) {
            bf.setNonBreakableLines(true);
            bf.setBackground(QColor::fromRgba(0xFFF5F5F5));
        }
        return bf;
    }

    void text(const QString& raw, const QTextCharFormat& cf) {
        if (m_pre > 0) {
            QString t = raw;
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            t.replace(u'\n', QChar::LineSeparator);
            if (t.isEmpty())
                return;
            beforeInline();
            insertRun(t, cf);
            m_hasContent = true;
            m_lastSpace = false;
            return;
        }
        QString t = collapse(raw);
        if (m_lastSpace && t.startsWith(u' '))
            t.remove(0, 1);
        if (t.isEmpty())
            return;
        // White space alone between blocks stays out of the document.
        if (m_pendingBlock && t == QStringLiteral(" "))
            return;
        beforeInline();
        if (!m_hasContent && t.startsWith(u' '))
            t.remove(0, 1);
        if (t.isEmpty())
            return;
        insertRun(t, cf);
        m_hasContent = true;
        m_lastSpace = t.endsWith(u' ');
    }

    // Inserts `t`, going on in a new block of the same kind where the block would pass
    // `kMaxBlockLength` (at a blank when there is one): a block is laid out in one piece, so
    // none may be long enough to hold the interface thread.
    void insertRun(QString t, const QTextCharFormat& cf) {
        while (m_cursor.positionInBlock() + t.size() > kMaxBlockLength) {
            const qsizetype room = std::max(0, kMaxBlockLength - m_cursor.positionInBlock());
            qsizetype cut = room > 0 ? t.lastIndexOf(u' ', room - 1) + 1 : 0;
            if (cut <= 0)
                cut = room;
            if (cut > 0 && t[cut - 1].isHighSurrogate())
                --cut;
            if (cut > 0) {
                m_cursor.insertText(t.left(cut), cf);
                t.remove(0, cut);
            }
            m_cursor.insertBlock(currentBlockFormat(), m_base);
        }
        if (!t.isEmpty())
            m_cursor.insertText(t, cf);
    }

    void object(HtmlBodyObject obj, const QTextCharFormat& cf) {
        beforeInline();
        if (m_cursor.positionInBlock() >= kMaxBlockLength)
            m_cursor.insertBlock(currentBlockFormat(), m_base);
        QTextCharFormat of = cf;
        of.setObjectType(HtmlBodyBuilder::kObjectType);
        of.setProperty(HtmlBodyBuilder::kObjectIndex, int(m_objects.size()));
        if (obj.kind == HtmlBodyObject::Kind::Chip)
            of.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        obj.position = m_cursor.position();
        m_objects.push_back(std::move(obj));
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), of);
        m_hasContent = true;
        m_lastSpace = false;
    }

    void lineBreak(const QTextCharFormat& cf) {
        beforeInline();
        m_cursor.insertText(QString(QChar::LineSeparator), cf);
        m_hasContent = true;
        m_lastSpace = true;
    }

    void element(const GumboNode* n, const QTextCharFormat& parent, std::vector<Frame>& stack) {
        const GumboElement& e = n->v.element;
        const GumboTag tag = e.tag;
        if (skipped(tag))
            return;
        // Deeper than the bound, an element is only its text, in its ancestor's format.
        if (stack.size() >= size_t(kWriteDepth)) {
            QString t;
            allText(n, t);
            text(t, parent);
            return;
        }
        QTextCharFormat cf = parent;
        switch (tag) {
        case GUMBO_TAG_BR:
            lineBreak(cf);
            return;
        case GUMBO_TAG_IMG: {
            HtmlBodyObject o;
            o.kind = HtmlBodyObject::Kind::Image;
            o.src = attr(e, "src");
            o.cls = attr(e, "class");
            o.router = attr(e, "router");
            object(std::move(o), cf);
            return;
        }
        case GUMBO_TAG_VIDEO: {
            HtmlBodyObject o;
            o.kind = HtmlBodyObject::Kind::Video;
            o.pic = attr(e, "pic");
            o.src = attr(e, "src");
            if (o.pic.isEmpty() && m_style.hideVideoWithoutPic)
                return;
            o.locked = o.src.isEmpty() && m_style.lockVideoWithoutSrc;
            object(std::move(o), cf);
            return;
        }
        case GUMBO_TAG_SPAN: {
            const QString cls = attr(e, "class");
            if (cls.isEmpty())
                break;
            HtmlBodyObject o;
            o.kind = HtmlBodyObject::Kind::Chip;
            o.cls = cls;
            o.router = attr(e, "router");
            QString t;
            allText(n, t);
            o.text = collapse(t).trimmed();
            if (o.text.isEmpty())
                o.text = m_style.emptyChipText;
            object(std::move(o), cf);
            return;
        }
        case GUMBO_TAG_B:
        case GUMBO_TAG_STRONG:
            cf.setFontWeight(QFont::Bold);
            break;
        case GUMBO_TAG_I:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_CITE:
            cf.setFontItalic(true);
            break;
        case GUMBO_TAG_U:
        case GUMBO_TAG_INS:
            cf.setFontUnderline(true);
            break;
        case GUMBO_TAG_S:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_DEL:
            cf.setFontStrikeOut(true);
            break;
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_KBD:
        case GUMBO_TAG_TT:
        case GUMBO_TAG_PRE:
            cf.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                m_style.font.family()});
            break;
        case GUMBO_TAG_SUP:
            cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            break;
        case GUMBO_TAG_SUB:
            cf.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            break;
        case GUMBO_TAG_A:
            cf.setAnchor(true);
            cf.setAnchorHref(attr(e, "href"));
            cf.setForeground(QColor::fromRgba(m_style.linkColor));
            cf.setFontUnderline(true);
            break;
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: {
            QFont f = cf.font();
            const int px = m_style.font.pixelSize();
            if (px > 0)
                f.setPixelSize(int(std::lround(px * headingScale(tag))));
            f.setBold(true);
            cf.setFont(f);
            break;
        }
        default:
            break;
        }

        if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL) {
            QTextListFormat lf;
            lf.setStyle(tag == GUMBO_TAG_OL ? QTextListFormat::ListDecimal
                                            : (m_lists.size() % 2 ? QTextListFormat::ListCircle
                                                                  : QTextListFormat::ListDisc));
            lf.setIndent(int(m_lists.size()) + 1);
            m_lists.push_back({lf, nullptr});
            m_pendingBlock = true;
            stack.push_back({&e.children, cf, 0, Exit::List, tag, false});
            return;
        }
        if (tag == GUMBO_TAG_LI) {
            startBlock(currentBlockFormat());
            if (!m_lists.empty()) {
                auto& top = m_lists.back();
                if (!top.list)
                    top.list = m_cursor.createList(top.format);
                else
                    top.list->add(m_cursor.block());
            }
            stack.push_back({&e.children, cf, 0, Exit::Item, tag, false});
            return;
        }
        if (tag == GUMBO_TAG_HR) {
            QTextBlockFormat bf = currentBlockFormat();
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
            startBlock(bf);
            m_hasContent = true;
            m_pendingBlock = true;
            return;
        }
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
            if (m_hasContent && !m_pendingBlock && !m_lastSpace)
                text(QStringLiteral(" "), cf);
            if (tag == GUMBO_TAG_TH)
                cf.setFontWeight(QFont::Bold);
        }

        const bool block = isBlock(tag);
        if (tag == GUMBO_TAG_PRE)
            ++m_pre;
        if (tag == GUMBO_TAG_BLOCKQUOTE)
            ++m_quoteDepth;
        if (block)
            startBlock(currentBlockFormat());
        stack.push_back({&e.children, cf, 0, Exit::Element, tag, block});
    }

    struct ListLevel {
        QTextListFormat format;
        // The document deletes a list that loses its last block (a list item whose block became
        // another kind of block, a quote): the next item then starts a new one.
        QPointer<QTextList> list;
    };

    QTextDocument* m_doc;
    const HtmlBodyStyle& m_style;
    std::vector<HtmlBodyObject>& m_objects;
    QTextCursor m_cursor;
    QTextCharFormat m_base;
    QTextBlockFormat m_blockBase;
    std::vector<ListLevel> m_lists;
    int m_pre = 0;
    int m_quoteDepth = 0;
    bool m_hasContent = false;
    bool m_pendingBlock = false;
    bool m_lastSpace = true;

public:
    QTextCharFormat base() const { return m_base; }
};

} // namespace

namespace HtmlBodyBuilder {

QString clean(const QString& html) {
    QString out = html;
    out.remove(QStringLiteral("<br>"));
    out.remove(QStringLiteral("</br>"));
    return out;
}

HtmlBody build(const QString& html, const HtmlBodyStyle& style, const std::atomic<bool>* cancel) {
    HtmlBody body;
    body.document = std::make_unique<QTextDocument>();
    body.document->setDocumentMargin(0);
    body.document->setDefaultFont(style.font);
    body.document->setUndoRedoEnabled(false);
    const QByteArray utf8 = boundTags(clean(html).toUtf8());
    if (cancel && cancel->load())
        return body;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the parse errors are not read
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!out)
        return body;
    Writer writer(body.document.get(), style, body.objects);
    writer.write(out->document, cancel);
    gumbo_destroy_output(&options, out);
    return body;
}

QStringList galleryList(const QString& html) {
    static const QRegularExpression tagRe(
        QStringLiteral(R"(<img[^>]+src="(?:http:|https:)?//[^"]+"[^>]*?>)"));
    static const QRegularExpression urlRe(QStringLiteral(
        R"((http|ftp|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&amp;:/~\+#]*[\w\-\@?^=%&amp;/~\+#])?)"));
    QStringList out;
    auto tags = tagRe.globalMatch(html);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        const auto url = urlRe.match(tag);
        out << (url.hasMatch() ? url.captured(0) : QString());
    }
    return out;
}

int galleryIndex(const QStringList& resources, const QString& src) {
    const int at = int(resources.indexOf(src));
    return at < 0 ? 0 : at;
}

} // namespace HtmlBodyBuilder
