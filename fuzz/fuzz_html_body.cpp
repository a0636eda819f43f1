// HtmlBodyBuilder::build, the article and post bodies from the server: any text gives a document
// without a crash, with no more characters than the text had, and with a heap whose peak stays
// in proportion to the text.
//
// Input: one byte, then the text. The byte's lowest bit picks a plain text (0) or a nested one
// (1): the rest's first 32 bytes repeated (byte >> 1) x 64 times, then the rest's remainder, so
// that an input of a few bytes opens thousands of elements.
#include "fuzz_input.h"
#include "heap_meter.h"

#include "html_body/html_body_builder.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdlib>

namespace {

// The parser's tree and the document per byte of text, and a base for the fonts and formats.
std::size_t heapBound(std::size_t size) {
    return 400 * size + (8u << 20);
}

QByteArray textOf(const FuzzInput& in) {
    if (!(in.mode & 1))
        return in.rest;
    const QByteArray unit = in.rest.left(32);
    const int times = (in.mode >> 1) * 64;
    return unit.repeated(times) + in.rest.mid(32);
}

HtmlBodyStyle style() {
    HtmlBodyStyle s;
    s.font.setPixelSize(15);
    s.hideVideoWithoutPic = false;
    s.lockVideoWithoutSrc = true;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    HeapMeter::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const QString text = QString::fromUtf8(textOf(in));
    const HtmlBodyStyle s = style();

    HeapMeter::start();
    HtmlBody body = HtmlBodyBuilder::build(text, s);
    const std::size_t peak = HeapMeter::stop();
    const std::size_t bytes = size_t(text.size()) * 2;
    if (peak > heapBound(bytes)) {
        std::fprintf(stderr, "building %zu bytes took %zu bytes of heap\n", bytes, peak);
        FUZZ_CHECK(peak <= heapBound(bytes));
    }

    FUZZ_CHECK(body.document);
    // Every character comes from the text: a tag gives at most one (a break, an object, a
    // block's end), and a block that grows past 4,096 characters goes on in a new one.
    FUZZ_CHECK(body.document->characterCount() <= text.size() + text.size() / 4096 + 1);
    FUZZ_CHECK(body.objects.size() <= size_t(HtmlBodyBuilder::kMaxElements));
    return 0;
}
