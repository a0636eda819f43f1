/*
 * Paints bundled PNG pictures and keeps scaled copies, so repeated paints need neither decoding
 * nor scaling. A paint fits the picture into the widget, works out which source pixels can show
 * and at what device size, and then asks for a copy of just that part. Copies live in one
 * process-wide store, limited by a byte budget that drops the least recently drawn; whole decoded
 * pictures are held there only briefly. Nothing locks the store, so calls must come from one
 * thread.
 */
#include "overlays/local_png.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcAssets, "vexa.frame.assets")

namespace {

// A whole decoded asset is kept this long after it was decoded, so that the sizes a resize
// goes through are scaled from one decode, and then let go.
constexpr int kSourceKeptMs = 1000;

struct Copy {
    QImage image;
    quint64 drawn = 0;
};

// The byte count covers the scaled copies only, not the whole sources. The clock rises at each use
// of a copy, which stores the new value as its drawn mark, so a lower mark means longer unused.
struct Kept {
    QHash<QString, QSize> sizes;
    QHash<QString, Copy> copies;
    qint64 bytes = 0;
    quint64 clock = 0;
    QHash<QString, QImage> sources;
    bool sourceDropPending = false;
};

Kept& kept() {
    static Kept k;
    return k;
}

// A reader of the asset as a PNG: one that may find the format for itself asks every image
// plug-in in turn, which loads them all (the SVG one with Qt Svg).
void prepare(QImageReader& reader, const QString& name) {
    reader.setFileName(LocalPNG::assetPath(name));
    reader.setFormat(QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
}

QImage decode(const QString& name) {
    QImageReader reader;
    prepare(reader, name);
    const QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcAssets) << "missing asset" << name;
    return image;
}

QImage source(const QString& name) {
    Kept& k = kept();
    const auto it = k.sources.constFind(name);
    if (it != k.sources.constEnd())
        return *it;
    const QImage image = decode(name);
    // Stored for a failed decode too: the empty size then makes draw() return early for this name.
    k.sizes.insert(name, image.size());
    if (image.isNull())
        return image;
    k.sources.insert(name, image);
    // One timer serves all sources: the first decode starts it and it clears the lot, so a source
    // decoded 900 ms later stays only 100 ms. Without an application object no timer starts.
    if (!k.sourceDropPending && QCoreApplication::instance()) {
        k.sourceDropPending = true;
        QTimer::singleShot(kSourceKeptMs, QCoreApplication::instance(), [] {
            kept().sources.clear();
            kept().sourceDropPending = false;
        });
    }
    return image;
}

// Drops copies by lowest drawn mark until the budget holds. The newest is never dropped, so a
// single copy larger than the whole budget stays.
void trim(const QString& newest) {
    Kept& k = kept();
    while (k.bytes > LocalPNG::kKeptBudget && k.copies.size() > 1) {
        auto oldest = k.copies.end();
        for (auto it = k.copies.begin(); it != k.copies.end(); ++it) {
            if (it.key() != newest && (oldest == k.copies.end() || it->drawn < oldest->drawn))
                oldest = it;
        }
        if (oldest == k.copies.end())
            return;
        k.bytes -= oldest->image.sizeInBytes();
        k.copies.erase(oldest);
    }
}

// The part `part` of the asset, scaled to `pixels`.
QImage scaledCopy(const QString& name, const QRect& part, const QSize& pixels) {
    Kept& k = kept();
    // Part and pixel size both belong to the key, as in "ov_nodata|0,0,400x200|100x50", so each
    // new window size makes a new entry and old ones wait for trim().
    const QString key = QStringLiteral("%1|%2,%3,%4x%5|%6x%7")
                            .arg(name)
                            .arg(part.x())
                            .arg(part.y())
                            .arg(part.width())
                            .arg(part.height())
                            .arg(pixels.width())
                            .arg(pixels.height());
    const auto it = k.copies.find(key);
    if (it != k.copies.end()) {
        it->drawn = ++k.clock;
        return it->image;
    }
    const QImage whole = source(name);
    if (whole.isNull())
        return {};
    QImage copy = part == whole.rect() ? whole : whole.copy(part);
    // Premultiplied, the form the painter draws without a conversion at every paint.
    copy = copy.size() == pixels
               ? std::move(copy).convertToFormat(QImage::Format_ARGB32_Premultiplied)
               : copy.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    k.copies.insert(key, Copy{copy, ++k.clock});
    // Counted before trimming, so that the budget check includes the new copy.
    k.bytes += copy.sizeInBytes();
    trim(key);
    return copy;
}

} // namespace

LocalPNG::LocalPNG(const QString& name, double width, double height, BoxFit fit, QWidget* parent)
    : QWidget(parent), m_name(name), m_fit(fit) {
    setAttribute(Qt::WA_TranslucentBackground);
    setBoxSize(width, height);
}

void LocalPNG::setBoxSize(double width, double height) {
    setFixedSize(std::max(0, int(std::lround(width))), std::max(0, int(std::lround(height))));
    update();
}

QString LocalPNG::assetPath(const QString& name) {
    return QStringLiteral(":/assets/images/") + name + QStringLiteral(".png");
}

// Goes past the store: each call decodes afresh and keeps nothing.
QImage LocalPNG::image(const QString& name) {
    return decode(name);
}

QSize LocalPNG::sourceSize(const QString& name) {
    Kept& k = kept();
    const auto it = k.sizes.constFind(name);
    if (it != k.sizes.constEnd())
        return *it;
    QImageReader reader;
    prepare(reader, name);
    const QSize size = reader.size();
    if (!size.isValid())
        qCWarning(lcAssets) << "missing asset" << name;
    // A failure is remembered as an invalid size, so later calls neither read the file nor warn
    // again.
    k.sizes.insert(name, size.isValid() ? size : QSize());
    return size.isValid() ? size : QSize();
}

void LocalPNG::draw(QPainter& painter, const QRectF& target, const QString& name) {
    const QSize own = sourceSize(name);
    if (own.isEmpty() || target.isEmpty())
        return;
    const QTransform& world = painter.worldTransform();
    // Only what can show is scaled: a covering background reaches far past its widget.
    QRectF shown = target;
    if (painter.hasClipping())
        shown &= painter.clipBoundingRect();
    double deviceRatio = 1.0;
    if (const QPaintDevice* device = painter.device()) {
        deviceRatio = device->devicePixelRatioF();
        // Brings the device's area back into painter coordinates to cut off what lies outside it.
        // A transform without an inverse skips this cut.
        bool invertible = false;
        const QTransform back = world.inverted(&invertible);
        if (invertible)
            shown &= back.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (shown.isEmpty())
        return;
    // Source pixels per target unit: a 400x200 picture on a 100x50 target gives 4 both ways, so a
    // visible 50x50 corner needs a 200x200 part.
    const double kx = own.width() / target.width();
    const double ky = own.height() / target.height();
    const QRect part =
        QRectF((shown.left() - target.left()) * kx, (shown.top() - target.top()) * ky,
               shown.width() * kx, shown.height() * ky)
            .toAlignedRect() &
        QRect(QPoint(0, 0), own);
    if (part.isEmpty())
        return;
    // The part was rounded outwards to whole source pixels, so its target is computed back from
    // it; using the visible area instead would shift the picture slightly. With 4 pixels per unit,
    // a left edge at 0.3 becomes pixel 1, drawn at 0.25.
    const QRectF drawn(target.left() + part.left() / kx, target.top() + part.top() / ky,
                       part.width() / kx, part.height() / ky);
    // The length of a transformed unit vector, so rotation does not change the scale. At device
    // ratio 2, a 50x50 target asks for 100x100 pixels.
    const double sx = std::hypot(world.m11(), world.m12()) * deviceRatio;
    const double sy = std::hypot(world.m21(), world.m22()) * deviceRatio;
    // Never more pixels than the part has: enlarging adds no detail.
    const QSize pixels = QSize(std::max(1, int(std::lround(drawn.width() * sx))),
                               std::max(1, int(std::lround(drawn.height() * sy))))
                             .boundedTo(part.size());
    const QImage copy = scaledCopy(name, part, pixels);
    if (!copy.isNull())
        painter.drawImage(drawn, copy);
}

qint64 LocalPNG::keptBytes() {
    return kept().bytes;
}

// Known sizes stay, so they need not be read again.
void LocalPNG::clearKept() {
    Kept& k = kept();
    k.copies.clear();
    k.bytes = 0;
    k.sources.clear();
}

// Keeps the picture's proportions except for Fill and centres the result, which may reach past the
// box. A 400x200 source in a 100x100 box has scales 0.25 and 0.5: Contain gives 100x50, Cover
// gives 200x100 starting 50 left of the box.
QRectF LocalPNG::fitRect(const QSizeF& source, const QRectF& box, BoxFit fit) {
    if (source.isEmpty() || box.isEmpty())
        return {};
    const double sx = box.width() / source.width();
    const double sy = box.height() / source.height();
    double scale = 1.0;
    switch (fit) {
    case BoxFit::Fill:
        return box;
    case BoxFit::Contain:
        scale = std::min(sx, sy);
        break;
    case BoxFit::Cover:
        scale = std::max(sx, sy);
        break;
    case BoxFit::FitWidth:
        scale = sx;
        break;
    case BoxFit::FitHeight:
        scale = sy;
        break;
    case BoxFit::None:
        scale = 1.0;
        break;
    case BoxFit::ScaleDown:
        scale = std::min(1.0, std::min(sx, sy));
        break;
    }
    const QSizeF size = source * scale;
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

void LocalPNG::paintEvent(QPaintEvent*) {
    const QSize own = sourceSize(m_name);
    if (own.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cuts off what Cover lets overhang, and draw() reads this clip to leave those pixels out of
    // the scaled copy.
    painter.setClipRect(rect());
    draw(painter, fitRect(own, rect(), m_fit), m_name);
}
