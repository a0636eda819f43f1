/*
 * Turns a Gumbo parse tree into a formatted QTextDocument through a single cursor. The walk keeps
 * its own stack of frames: entering a node writes it or pushes a frame for its children, and
 * leaving a frame undoes the list, quote or preformatted state it opened. Text, breaks and objects
 * share three flags that carry over from one node to the next: whether a new block is due, whether
 * the current block has content, and whether the last character was a blank. Pictures, videos and
 * chips each become one replacement character whose format holds an index into the object vector.
 */
#include "html_body/html_body_writer.h"

#include <QFontDatabase>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

// A missing attribute gives a null string, so callers that test `isEmpty()` treat it like an empty
// one.
QString attr(const GumboElement& element, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

// The no-break space is not in this set, so it survives `collapse` as ordinary text.
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Runs of HTML white space become one blank.
QString collapse(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Starting at false keeps one blank for a leading run, as the caller alone knows what came
    // before: "  a \n b" gives " a b".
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

// All text under `node`, in document order (an explicit stack: no recursion on
// the depth).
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
        // Pushed last to first, so the first child is popped next. Counting down to 1 keeps the
        // unsigned index from wrapping when there are no children.
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
}

// A factor on the body font's pixel size. H4 falls to the default and keeps the body size, being
// told apart by its bold weight.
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

// `element` returns on these before it pushes a frame, so nothing below them is visited either.
bool skipped(GumboTag tag) {
    return tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
           tag == GUMBO_TAG_TITLE || tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_TEMPLATE ||
           tag == GUMBO_TAG_IFRAME || tag == GUMBO_TAG_OBJECT || tag == GUMBO_TAG_EMBED;
}

// The writer's own bound on the tree's depth, above the text's: the parser adds
// the elements a document implies ("html", "body", a table's body) on top of
// what the text holds.
constexpr int kWriteDepth = HtmlBodyBuilder::kMaxDepth + 32;

// The longest block the writer makes, in characters; a longer paragraph goes on
// in a new block.
constexpr int kMaxBlockLength = 4096;
} // namespace

HtmlBodyWriter::HtmlBodyWriter(QTextDocument* doc, const HtmlBodyStyle& style,
                               std::vector<HtmlBodyObject>& objects)
    : m_style(style), m_objects(objects), m_cursor(doc) {
    m_base.setForeground(QColor::fromRgba(style.textColor));
    m_base.setFont(style.font);
    m_blockBase.setTopMargin(0);
    m_blockBase.setBottomMargin(0);
    m_blockBase.setLeftMargin(0);
    m_blockBase.setRightMargin(0);
    // `pixelSize()` is -1 for a font set in points. The size is then converted at 96 dots per
    // inch: 12 pt gives 16 px.
    const double px =
        style.font.pixelSize() > 0 ? style.font.pixelSize() : style.font.pointSizeF() * 96.0 / 72.0;
    // A minimum, not a fixed height, so a line grows for a picture or a heading taller than the
    // text. 16 px at a factor of 1.5 gives lines of at least 24 px.
    m_blockBase.setLineHeight(std::round(px * style.lineHeightRem),
                              QTextBlockFormat::MinimumHeight);
    // A new document already has its first block, which no `insertBlock` will format, so it gets
    // the base formats here.
    m_cursor.setBlockFormat(m_blockBase);
    m_cursor.setBlockCharFormat(m_base);
    m_cursor.setCharFormat(m_base);
}

void HtmlBodyWriter::write(const GumboNode* root, const std::atomic<bool>* cancel) {
    // One edit for the whole body: outside an edit the cursor measures its line
    // after every insertion, which costs the whole block each time.
    m_cursor.beginEditBlock();
    walk(root, cancel);
    // Reached after a cancelled walk too, since `walk` just returns, so the edit is closed in both
    // cases. The document may then hold a part of the body.
    m_cursor.endEditBlock();
}

void HtmlBodyWriter::walk(const GumboNode* root, const std::atomic<bool>* cancel) {
    std::vector<Frame> stack;
    enter(root, m_base, stack);
    unsigned steps = 0;
    while (!stack.empty()) {
        // The flag is read once in 1024 steps to keep the loop cheap. A null `cancel` means the
        // walk runs to its end.
        if (cancel && (++steps & 1023u) == 0 && cancel->load(std::memory_order_relaxed))
            return;
        Frame& top = stack.back();
        if (top.next < top.children->length) {
            // `next` moves on before `enter` is called, because a push there can reallocate the
            // stack and leave `top` dangling.
            const auto* child = static_cast<const GumboNode*>(top.children->data[top.next++]);
            const QTextCharFormat cf = top.cf; // `enter` may move the frames
            enter(child, cf, stack);
            continue;
        }
        // The frame is taken off before `leave` runs, once its last child is done, so the state is
        // undone in the reverse order of its opening.
        const Frame done = std::move(stack.back());
        stack.pop_back();
        leave(done);
    }
}

void HtmlBodyWriter::enter(const GumboNode* n, const QTextCharFormat& cf,
                           std::vector<Frame>& stack) {
    switch (n->type) {
    case GUMBO_NODE_DOCUMENT:
        stack.push_back({&n->v.document.children, cf, 0, Exit::None, GUMBO_TAG_UNKNOWN, false});
        return;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        // Between the rows and cells of a table the blanks belong to no cell.
        if (!m_tables.empty() && !stack.empty() &&
            (stack.back().tag == GUMBO_TAG_TABLE || stack.back().tag == GUMBO_TAG_TR ||
             isTableSection(stack.back().tag)))
            return;
        text(QString::fromUtf8(n->v.text.text), cf);
        return;
    case GUMBO_NODE_ELEMENT:
        element(n, cf, stack);
        return;
    // Comments and template nodes write nothing and push no frame.
    default:
        return;
    }
}

void HtmlBodyWriter::leave(const Frame& f) {
    switch (f.exit) {
    case Exit::None:
        return;
    case Exit::List:
        // The outer list is on top again, so a later item of it is added to the same list and its
        // numbering goes on.
        m_lists.pop_back();
        // Closing only notes that a block is due. Several ends in a row, such as an item, its list
        // and a div, thus make one new block, and none at the end of the body.
        m_pendingBlock = true;
        return;
    case Exit::Item:
        m_pendingBlock = true;
        return;
    case Exit::Table:
        leaveTable();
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
void HtmlBodyWriter::startBlock(const QTextBlockFormat& bf) {
    // Nested openings share a block: for a div directly holding a paragraph, the paragraph
    // replaces the format of the div's still empty block instead of leaving a blank line.
    if (m_hasContent)
        m_cursor.insertBlock(bf, m_base);
    else
        m_cursor.setBlockFormat(bf);
    m_hasContent = false;
    m_pendingBlock = false;
    // Counts as a blank before the block's first character, so leading white space is dropped.
    m_lastSpace = true;
}

// Must run before anything is inserted inline, or the content would join the block that has just
// ended.
void HtmlBodyWriter::beforeInline() {
    if (m_pendingBlock)
        startBlock(currentBlockFormat());
}

QTextBlockFormat HtmlBodyWriter::currentBlockFormat() const {
    QTextBlockFormat bf = m_blockBase;
    // 16 units for each open quote, so a quote inside a quote stands at 32.
    bf.setLeftMargin(m_quoteDepth * 16.0);
    if (m_pre > 0) {
        bf.setNonBreakableLines(true);
        bf.setBackground(QColor::fromRgba(StyleTheme::gray245Color));
    }
    return bf;
}

void HtmlBodyWriter::text(const QString& raw, const QTextCharFormat& cf) {
    if (m_pre > 0) {
        QString t = raw;
        // Done before the next replacement so that a CR LF pair leaves no stray carriage return.
        // Line separators then keep the preformatted text in one block where newlines would split
        // it.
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
    // Collapses blanks across elements: in "a <b> b</b>" the first run ends with a blank, so the
    // second loses its own and the text reads "a b".
    if (m_lastSpace && t.startsWith(u' '))
        t.remove(0, 1);
    if (t.isEmpty())
        return;
    // White space alone between blocks stays out of the document.
    if (m_pendingBlock && t == QStringLiteral(" "))
        return;
    beforeInline();
    // `beforeInline` may just have opened a block. A run like " tail" after a paragraph passed the
    // test above, as the old block ended without a blank, and loses its blank here.
    if (!m_hasContent && t.startsWith(u' '))
        t.remove(0, 1);
    if (t.isEmpty())
        return;
    insertRun(t, cf);
    m_hasContent = true;
    m_lastSpace = t.endsWith(u' ');
}

// Inserts `t`, going on in a new block of the same kind where the block would
// pass `kMaxBlockLength` (at a blank when there is one): a block is laid out in
// one piece, so none may be long enough to hold the interface thread.
void HtmlBodyWriter::insertRun(QString t, const QTextCharFormat& cf) {
    while (m_cursor.positionInBlock() + t.size() > kMaxBlockLength) {
        const qsizetype room = std::max(0, kMaxBlockLength - m_cursor.positionInBlock());
        // The blank stays at the end of the earlier block. With 4000 characters in the block and a
        // run of 200, `room` is 96; a last blank at index 90 gives a cut of 91, and 109 characters
        // go on in the next block.
        qsizetype cut = room > 0 ? t.lastIndexOf(u' ', room - 1) + 1 : 0;
        if (cut <= 0)
            cut = room;
        // A surrogate pair is not split between two blocks.
        if (cut > 0 && t[cut - 1].isHighSurrogate())
            --cut;
        // `cut` is 0 when the block is full, or when its one free place would split a pair. The
        // new block below gives full room, so the loop still moves on.
        if (cut > 0) {
            m_cursor.insertText(t.left(cut), cf);
            t.remove(0, cut);
        }
        m_cursor.insertBlock(currentBlockFormat(), m_base);
    }
    if (!t.isEmpty())
        m_cursor.insertText(t, cf);
}

void HtmlBodyWriter::object(HtmlBodyObject obj, const QTextCharFormat& cf) {
    beforeInline();
    // An object takes one character, so it obeys the same block bound as text.
    if (m_cursor.positionInBlock() >= kMaxBlockLength)
        m_cursor.insertBlock(currentBlockFormat(), m_base);
    QTextCharFormat of = cf;
    of.setObjectType(HtmlBodyBuilder::kObjectType);
    // The vector's size before the push below is the index this object will get; the two must stay
    // in step.
    of.setProperty(HtmlBodyBuilder::kObjectIndex, int(m_objects.size()));
    if (obj.kind == HtmlBodyObject::Kind::Chip)
        of.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // Read before the insertion, which moves the cursor on, so it is the position of the object's
    // own character.
    obj.position = m_cursor.position();
    m_objects.push_back(std::move(obj));
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), of);
    m_hasContent = true;
    m_lastSpace = false;
}

// The break stays inside the block. Marking a blank drops white space that follows it in the
// source, so the next line starts flush.
void HtmlBodyWriter::lineBreak(const QTextCharFormat& cf) {
    beforeInline();
    m_cursor.insertText(QString(QChar::LineSeparator), cf);
    m_hasContent = true;
    m_lastSpace = true;
}

void HtmlBodyWriter::element(const GumboNode* n, const QTextCharFormat& parent,
                             std::vector<Frame>& stack) {
    const GumboElement& e = n->v.element;
    const GumboTag tag = e.tag;
    if (skipped(tag))
        return;
    // Deeper than the bound, an element is only its text, in its ancestor's
    // format.
    if (stack.size() >= size_t(kWriteDepth)) {
        QString t;
        allText(n, t);
        text(t, parent);
        return;
    }
    // Comes before `styleFor`, so an object takes its ancestors' format as it is; a picture inside
    // a link carries the link's anchor.
    if (objectElement(n, parent))
        return;
    QTextCharFormat cf = parent;
    styleFor(e, cf);
    if (listOrRule(e, cf, stack) || tablePart(e, cf, stack))
        return;
    // `tablePart` has the first claim on cells. Those it leaves run on inline, with a blank
    // between neighbours so that "a" and "b" do not read "ab".
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
        if (m_hasContent && !m_pendingBlock && !m_lastSpace)
            text(QStringLiteral(" "), cf);
        if (tag == GUMBO_TAG_TH)
            cf.setFontWeight(QFont::Bold);
    }
    const bool block = isBlock(tag);
    // Both counters go up before `startBlock`, as the element's own block takes its margin and
    // background from them. `leave` lowers them by the tag kept in the frame.
    if (tag == GUMBO_TAG_PRE)
        ++m_pre;
    if (tag == GUMBO_TAG_BLOCKQUOTE)
        ++m_quoteDepth;
    if (block)
        startBlock(currentBlockFormat());
    stack.push_back({&e.children, cf, 0, Exit::Element, tag, block});
}

// True means the element is dealt with and its children are not visited; false lets `element`
// treat it as ordinary markup.
bool HtmlBodyWriter::objectElement(const GumboNode* n, const QTextCharFormat& cf) {
    const GumboElement& e = n->v.element;
    switch (e.tag) {
    case GUMBO_TAG_BR:
        lineBreak(cf);
        return true;
    case GUMBO_TAG_IMG: {
        HtmlBodyObject o;
        o.kind = HtmlBodyObject::Kind::Image;
        o.src = attr(e, "src");
        o.cls = attr(e, "class");
        o.router = attr(e, "router");
        object(std::move(o), cf);
        return true;
    }
    case GUMBO_TAG_VIDEO: {
        HtmlBodyObject o;
        o.kind = HtmlBodyObject::Kind::Video;
        o.pic = attr(e, "pic");
        o.src = attr(e, "src");
        // Still true, so the video's fallback content is not written in its place.
        if (o.pic.isEmpty() && m_style.hideVideoWithoutPic)
            return true;
        o.locked = o.src.isEmpty() && m_style.lockVideoWithoutSrc;
        object(std::move(o), cf);
        return true;
    }
    case GUMBO_TAG_SPAN: {
        const QString cls = attr(e, "class");
        // A span without a class is plain inline markup, and its children are walked as usual.
        if (cls.isEmpty())
            return false;
        HtmlBodyObject o;
        o.kind = HtmlBodyObject::Kind::Chip;
        o.cls = cls;
        o.router = attr(e, "router");
        QString t;
        // A chip is drawn from one flat string, so markup inside the span counts for its text
        // alone.
        allText(n, t);
        o.text = collapse(t).trimmed();
        if (o.text.isEmpty())
            o.text = m_style.emptyChipText;
        object(std::move(o), cf);
        return true;
    }
    default:
        return false;
    }
}

// `cf` starts as the parent's format and is added to, so bold inside italic gives both.
void HtmlBodyWriter::styleFor(const GumboElement& e, QTextCharFormat& cf) const {
    switch (e.tag) {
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
        // The body's family comes second, for characters the fixed font lacks.
        cf.setFontFamilies(
            {QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), m_style.font.family()});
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
        // Scaled from the body font, not the inherited one, so nesting does not multiply sizes: at
        // 16 px an H1 is 32 and an H5 is 13.28, rounded to 13. A font set in points has no pixel
        // size, and its headings are only made bold.
        const int px = m_style.font.pixelSize();
        if (px > 0)
            f.setPixelSize(int(std::lround(px * headingScale(e.tag))));
        f.setBold(true);
        cf.setFont(f);
        break;
    }
    default:
        break;
    }
}

bool HtmlBodyWriter::listOrRule(const GumboElement& e, const QTextCharFormat& cf,
                                std::vector<Frame>& stack) {
    const GumboTag tag = e.tag;
    if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL) {
        QTextListFormat lf;
        // The depth is taken before this list is pushed: the outermost bulleted list gets discs,
        // one inside it circles, and so on in turn.
        lf.setStyle(tag == GUMBO_TAG_OL ? QTextListFormat::ListDecimal
                                        : (m_lists.size() % 2 ? QTextListFormat::ListCircle
                                                              : QTextListFormat::ListDisc));
        lf.setIndent(int(m_lists.size()) + 1);
        // The list itself is made at its first item, because `createList` takes in the cursor's
        // current block. A list without items leaves nothing in the document.
        m_lists.push_back({lf, nullptr});
        m_pendingBlock = true;
        stack.push_back({&e.children, cf, 0, Exit::List, tag, false});
        return true;
    }
    if (tag == GUMBO_TAG_LI) {
        // The item's block must exist before it is put in the list below. An item outside a list
        // stays a plain block.
        startBlock(currentBlockFormat());
        if (!m_lists.empty()) {
            auto& top = m_lists.back();
            if (!top.list)
                top.list = m_cursor.createList(top.format);
            else
                top.list->add(m_cursor.block());
        }
        stack.push_back({&e.children, cf, 0, Exit::Item, tag, false});
        return true;
    }
    if (tag == GUMBO_TAG_HR) {
        QTextBlockFormat bf = currentBlockFormat();
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
        startBlock(bf);
        // The rule's block holds no text, but counts as filled so that the next `startBlock`
        // inserts a block instead of overwriting the rule's format.
        m_hasContent = true;
        m_pendingBlock = true;
        return true;
    }
    return false;
}
