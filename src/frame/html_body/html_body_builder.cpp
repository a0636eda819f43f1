/*
 * Turns an HTML string into a text document with its list of drawn objects, and separately lists
 * picture addresses for a gallery. A build runs in a fixed order: clean, bound the tags, parse
 * with Gumbo, then let the writer walk the tree. The gallery functions work on the raw text with
 * regular expressions and share nothing with the build.
 */
#include "html_body/html_body_builder.h"

#include "html_body/html_body_bounds.h"
#include "html_body/html_body_writer.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <gumbo.h>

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
    // Gumbo's tree points into this buffer, so it must outlive the writing below.
    const QByteArray utf8 = HtmlBodyBounds::boundTags(clean(html).toUtf8());
    // Gumbo's parse cannot be interrupted, so this is the last cheap way out before it.
    if (cancel && cancel->load())
        return body;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the parse errors are not read
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!out)
        return body;
    HtmlBodyWriter writer(body.document.get(), style, body.objects);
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
        // A tag without a full address still takes an entry: "//a.b/c.png" passes the first
        // pattern but has no scheme, so it gives "".
        out << (url.hasMatch() ? url.captured(0) : QString());
    }
    return out;
}

int galleryIndex(const QStringList& resources, const QString& src) {
    const int at = int(resources.indexOf(src));
    // An empty list also gives 0, so the result is not proof that an entry exists.
    return at < 0 ? 0 : at;
}

} // namespace HtmlBodyBuilder
