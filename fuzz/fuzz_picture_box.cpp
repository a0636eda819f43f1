// ImageShape::decodedSize, the size a picture is decoded to for the box that shows it, with a
// box and a source from outside (a size a message names, a header that claims anything).
//
// Input: a fit byte, a device-pixel-ratio byte, then four 4-byte numbers: the box's width and
// height, the source's width and height.
#include "fuzz_input.h"

#include "images/image_request_async.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 18)
        return 0;
    const auto number = [data](int i) { return qFromBigEndian<qint32>(data + 2 + 4 * i); };
    ImageShape shape;
    shape.fit = BoxFit(data[0] % 7);
    shape.ratio = 0.25 * (data[1] % 16 + 1);
    shape.pixels = QSize(number(0), number(1));
    const QSize source(number(2), number(3));

    const QSize target = shape.decodedSize(source);
    if (source.isEmpty()) {
        FUZZ_CHECK(!target.isValid());
        return 0;
    }
    // Whatever the box and the source, never more than the bound, and never nothing.
    FUZZ_CHECK(target.width() >= 1 && target.height() >= 1);
    FUZZ_CHECK(qint64(target.width()) * target.height() <= ImageRequestAsync::kMaxPixels);
    // A picture at its own size within the bound is decoded at that size.
    if (shape.natural() &&
        qint64(source.width()) * source.height() <= ImageRequestAsync::kMaxPixels)
        FUZZ_CHECK(target == source);
    // A box within the bound is decoded for the fits that fill it.
    if (!shape.natural() && shape.pixels.height() > 0 &&
        (shape.fit == BoxFit::Cover || shape.fit == BoxFit::Fill) &&
        qint64(shape.pixels.width()) * shape.pixels.height() <= ImageRequestAsync::kMaxPixels)
        FUZZ_CHECK(target == shape.pixels);
    return 0;
}
