#include "html_body/html_body_builder.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gumbo.h>

#include <cmath>

namespace {

HtmlBodyStyle styleOf(double rem) {
    HtmlBodyStyle s;
    s.font = StyleTheme::font({.size = 15}).font();
    s.lineHeightRem = rem;
    return s;
}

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

void allText(const GumboNode* node, QString& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
        out += QString::fromUtf8(node->v.text.text);
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        allText(static_cast<const GumboNode*>(children.data[i]), out);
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

    void node(const GumboNode* n, const QTextCharFormat& cf) {
        switch (n->type) {
        case GUMBO_NODE_DOCUMENT:
            children(n->v.document.children, cf);
            return;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text(QString::fromUtf8(n->v.text.text), cf);
            return;
        case GUMBO_NODE_ELEMENT:
            element(n, cf);
            return;
        default:
            return;
        }
    }

private:
    void children(const GumboVector& list, const QTextCharFormat& cf) {
        for (unsigned i = 0; i < list.length; ++i)
            node(static_cast<const GumboNode*>(list.data[i]), cf);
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
            m_cursor.insertText(t, cf);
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
        m_cursor.insertText(t, cf);
        m_hasContent = true;
        m_lastSpace = t.endsWith(u' ');
    }

    void object(HtmlBodyObject obj, const QTextCharFormat& cf) {
        beforeInline();
        QTextCharFormat of = cf;
        of.setObjectType(HtmlBodyBuilder::kObjectType);
        of.setProperty(HtmlBodyBuilder::kObjectIndex, int(m_objects.size()));
        if (obj.kind == HtmlBodyObject::Kind::Chip)
            of.setVerticalAlignment(QTextCharFormat::AlignMiddle);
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

    void element(const GumboNode* n, const QTextCharFormat& parent) {
        const GumboElement& e = n->v.element;
        const GumboTag tag = e.tag;
        if (skipped(tag))
            return;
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
            children(e.children, cf);
            m_lists.pop_back();
            m_pendingBlock = true;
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
            children(e.children, cf);
            m_pendingBlock = true;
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
        children(e.children, cf);
        if (tag == GUMBO_TAG_PRE)
            --m_pre;
        if (tag == GUMBO_TAG_BLOCKQUOTE)
            --m_quoteDepth;
        if (block)
            m_pendingBlock = true;
    }

    struct ListLevel {
        QTextListFormat format;
        QTextList* list;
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

HtmlBodyStyle HtmlBodyStyle::article() {
    HtmlBodyStyle s = styleOf(1.8);
    s.videoWidth = StyleTheme::contentWidth();
    return s;
}

HtmlBodyStyle HtmlBodyStyle::post() {
    HtmlBodyStyle s = styleOf(2.16);
    s.videoWidth = StyleTheme::contentWidth() - 2 * DesktopExtension::w(13);
    s.chipGap = DesktopExtension::w(10);
    s.hideVideoWithoutPic = false;
    s.lockVideoWithoutSrc = true;
    return s;
}

HtmlBodyStyle HtmlBodyStyle::preview() {
    HtmlBodyStyle s = styleOf(2.16);
    s.videoWidth = StyleTheme::contentWidth();
    s.videoNoteKey = QStringLiteral("spbky");
    s.videoTaps = false;
    s.emptyChipText = QStringLiteral("#");
    return s;
}

namespace HtmlBodyBuilder {

QString clean(const QString& html) {
    QString out = html;
    out.remove(QStringLiteral("<br>"));
    out.remove(QStringLiteral("</br>"));
    return out;
}

HtmlBody build(const QString& html, const HtmlBodyStyle& style) {
    HtmlBody body;
    body.document = std::make_unique<QTextDocument>();
    body.document->setDocumentMargin(0);
    body.document->setDefaultFont(style.font);
    body.document->setUndoRedoEnabled(false);
    const QByteArray utf8 = clean(html).toUtf8();
    GumboOutput* out =
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    if (!out)
        return body;
    Writer writer(body.document.get(), style, body.objects);
    writer.node(out->document, writer.base());
    gumbo_destroy_output(&kGumboDefaultOptions, out);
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
