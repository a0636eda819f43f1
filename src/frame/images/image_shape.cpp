#include "images/image_request_async.h"

#include <algorithm>
#include <cmath>

namespace {

// `size` made smaller, its proportions kept, to hold at most `ImageRequestAsync::kMaxPixels`.
QSize withinMaxPixels(QSize size) {
    const double pixels = double(size.width()) * size.height();
    if (pixels <= double(ImageRequestAsync::kMaxPixels))
        return size;
    const double scale = std::sqrt(double(ImageRequestAsync::kMaxPixels) / pixels);
    QSize bounded(std::max(1, int(std::floor(size.width() * scale))),
                  std::max(1, int(std::floor(size.height() * scale))));
    // A side cut to one pixel leaves the other longer than the scale gave it.
    if (qint64(bounded.width()) * bounded.height() > ImageRequestAsync::kMaxPixels) {
        if (bounded.width() == 1)
            bounded.setHeight(int(ImageRequestAsync::kMaxPixels));
        else
            bounded.setWidth(int(ImageRequestAsync::kMaxPixels));
    }
    return bounded;
}

} // namespace

QSize ImageShape::decodedSize(QSize source) const {
    if (source.isEmpty())
        return {};
    if (natural())
        return withinMaxPixels(source);
    // A length in whole pixels, at least one, and within what a side can hold.
    const auto side = [](double length) { return int(std::clamp(std::round(length), 1.0, 2e9)); };
    const QSize box = pixels;
    if (box.height() <= 0) {
        const int width = side(std::min(double(box.width()), source.width() * ratio));
        return withinMaxPixels(
            QSize(width, side(double(width) * source.height() / source.width())));
    }
    // The box may come from outside (a size a message names): whatever it asks, the picture
    // decoded for it is never larger than the largest source taken.
    if (fit == BoxFit::Cover || fit == BoxFit::Fill)
        return withinMaxPixels(box);
    // The fits that keep a picture at its own size take it in device-independent pixels.
    const bool ownSize = fit == BoxFit::ScaleDown || fit == BoxFit::None;
    const QSizeF from = ownSize ? QSizeF(source) * ratio : QSizeF(source);
    const QSizeF fitted = LocalPNG::fitRect(from, QRectF(QPointF(0, 0), QSizeF(box)), fit).size();
    return withinMaxPixels(QSize(side(fitted.width()), side(fitted.height())));
}
