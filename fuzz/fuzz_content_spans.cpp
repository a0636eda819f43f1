// Utils::contentSpans and the markup that Utils::getContentSpan shows: a text cut into plain runs
// and web addresses, each escaped into rich text.
//
// Input: one byte (lowest bit: 0 UTF-8, 1 raw UTF-16; next bit: with a leading plain run), then
// the text.
#include "fuzz_input.h"

#include "cards/content_spans.h"

#include <QString>
#include <QStringView>

namespace {

// The markup without the tags it is made of: a span or link with a style, their ends, and line
// breaks. Any other "<" is kept (and fails the check).
QString withoutOwnTags(const QString& markup) {
    static const QString openers[] = {QStringLiteral("<span style=\""),
                                      QStringLiteral("<a href=\"span:")};
    static const QString plainTags[] = {QStringLiteral("</span>"), QStringLiteral("</a>"),
                                        QStringLiteral("<br>")};
    QString out;
    qsizetype at = 0;
    while (at < markup.size()) {
        if (markup.at(at) != u'<') {
            out += markup.at(at++);
            continue;
        }
        qsizetype skip = 0;
        for (const QString& tag : plainTags) {
            if (QStringView(markup).mid(at).startsWith(tag))
                skip = tag.size();
        }
        for (const QString& opener : openers) {
            if (skip || !QStringView(markup).mid(at).startsWith(opener))
                continue;
            const qsizetype end = markup.indexOf(QStringLiteral("\">"), at);
            if (end < 0)
                break;
            const QStringView inside = QStringView(markup).mid(at + 1, end - at - 1);
            if (!inside.contains(u'<') && !inside.contains(u'>'))
                skip = end + 2 - at;
        }
        if (!skip) {
            out += markup.at(at++);
            continue;
        }
        at += skip;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const QString text = inputText(in);
    const QString extra = (in.mode & 2) ? QStringLiteral("<b>&amp;\n") : QString();

    const QList<Utils::ContentSpan> spans = Utils::contentSpans(text);
    QString joined;
    bool lastPlain = false;
    for (const Utils::ContentSpan& span : spans) {
        FUZZ_CHECK(!span.text.isEmpty());
        // Plain runs never follow each other: one run between two links.
        FUZZ_CHECK(span.link || !lastPlain);
        if (span.link)
            FUZZ_CHECK(span.text.startsWith(QLatin1String("http://")) ||
                       span.text.startsWith(QLatin1String("https://")) ||
                       span.text.startsWith(QLatin1String("ftp://")));
        lastPlain = !span.link;
        joined += span.text;
    }
    // The runs give back the text.
    FUZZ_CHECK(joined == text);

    // The markup holds no "<" but that of its own tags, and its text is the text.
    const QString markup = Utils::contentSpanMarkup(spans, extra, TextStyle{}, TextStyle{});
    // (Scanned by hand: a regular expression matches nothing in text with a lone surrogate.)
    const QString bare = withoutOwnTags(markup);
    FUZZ_CHECK(!bare.contains(u'<') && !bare.contains(u'>'));
    QString plain = bare;
    plain.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    FUZZ_CHECK(plain == QString(extra + text).remove(u'\n'));
    return 0;
}
