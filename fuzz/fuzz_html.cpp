// Utils::convertEmojiAndHtml, the decoding of character references and escaped code units in
// text from the server.
//
// Input: one byte whose lowest bit picks how the rest is read (0: UTF-8, 1: raw UTF-16, which
// may hold lone surrogates), then the text.
#include "fuzz_input.h"

#include "util/utils_html.h"

#include <QString>

namespace {

QString textOf(const FuzzInput& in) {
    if (in.mode & 1)
        return QString(reinterpret_cast<const QChar*>(in.rest.constData()), in.rest.size() / 2);
    return QString::fromUtf8(in.rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const QString text = textOf(in);

    // Every reference is at least as long as what it stands for.
    const QString decoded = Utils::convertEmojiAndHtml(text);
    FUZZ_CHECK(decoded.size() <= text.size());

    // Escaped text decodes back to itself: one pass, so "&amp;lt;" gives "&lt;", not "<". (Text
    // with a backslash may hold an escaped code unit of its own.)
    if (!text.contains(u'\\')) {
        const QString escaped = text.toHtmlEscaped();
        FUZZ_CHECK(!escaped.contains(u'<'));
        FUZZ_CHECK(Utils::convertEmojiAndHtml(escaped) == text);
        // Text with neither a reference nor an escape comes out as it went in.
        if (!text.contains(u'&'))
            FUZZ_CHECK(decoded == text);
    }
    return 0;
}
