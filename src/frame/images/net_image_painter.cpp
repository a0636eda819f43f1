/*
 * Serves network pictures to rows that a list view paints itself. Painting drives the work:
 * paint() turns the box into a shape in device pixels and asks image(), which answers from the
 * cache, joins a load under way, starts one, or puts the row off while the list scrolls too fast.
 * An arriving picture is not drawn directly; the waiting rows are marked for repaint and find it
 * in the cache on their next turn. The waiting, deferred and held tables use persistent indexes,
 * so a row may move or vanish in between.
 */
#include "images/net_image_painter.h"

#include "images/image_cache.h"
#include "images/loading_placeholder.h"
#include "lists/scroll_velocity.h"
#include "theme/style_theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

// One frame: deferred loads are looked at again as often as the screen is drawn.
constexpr int kFrameMs = 16;
// How often at most the pictures held for rows are looked over while rows are painted.
constexpr int kReleaseEveryMs = 250;

// Picks the centred part of the image that has the proportions of the box. The larger of the two
// scales makes the image cover both sides: 400x200 into 100x100 gives max(0.25, 0.5) = 0.5, so a
// 200x200 part starting at (100, 0) is shown. Neither size may be empty, as both end up as
// divisors.
QRectF coverSource(const QSizeF& image, const QRectF& box) {
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF part(box.width() / scale, box.height() / scale);
    return QRectF(QPointF((image.width() - part.width()) / 2, (image.height() - part.height()) / 2),
                  part);
}

} // namespace

NetImagePainter::NetImagePainter(QAbstractItemView* view) : QObject(view), m_view(view) {
    m_retry.setInterval(kFrameMs);
    connect(&m_retry, &QTimer::timeout, this, &NetImagePainter::retryDeferred);
    // A key is the bare URL, or the URL followed by a bar and the shape, so one failure clears
    // each shape that waited. Matching with the bar spares a longer URL that merely begins with
    // this one. With the entry gone, a later repaint can ask again.
    connect(&ImageCache::instance(), &ImageCache::loadFailed, this, [this](const QString& url) {
        m_waiting.removeIf([&url](const auto& entry) {
            return entry.key() == url || entry.key().startsWith(url + u'|');
        });
    });
}

QImage NetImagePainter::image(const QString& url, const QModelIndex& index,
                              const ImageShape& shape) {
    if (url.isEmpty())
        return {};
    ImageCache& cache = ImageCache::instance();
    const QImage held = cache.find(url, shape);
    const QString key = shape.natural() ? url
                                        : QStringLiteral("%1|%2x%3|%4|%5")
                                              .arg(url)
                                              .arg(shape.pixels.width())
                                              .arg(shape.pixels.height())
                                              .arg(int(shape.fit))
                                              .arg(shape.radius);
    if (!held.isNull()) {
        if (index.isValid())
            m_held[QPersistentModelIndex(index)].insert(key, held);
        // The clock is not valid before the first release, so the first picture found runs one at
        // once; later ones are spaced out, as each looks up the place of every held row.
        if (!m_sinceRelease.isValid() || m_sinceRelease.elapsed() > kReleaseEveryMs)
            releaseHidden();
        return held;
    }
    const auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        if (!waiting->contains(index))
            waiting->append(index);
        return {};
    }
    const ScrollVelocity* velocity = ScrollVelocity::of(m_view);
    // A URL that is already loading is let through even during fast scrolling, since the row only
    // joins that load.
    if (!cache.isLoading(url) && velocity && velocity->tooFastForLoads()) {
        QList<QPersistentModelIndex>& rows = m_deferred[key];
        if (!rows.contains(index))
            rows.append(index);
        if (!m_retry.isActive())
            m_retry.start();
        return {};
    }
    // The row is listed before load() is called, because the callback may run inside that call and
    // arrived() has to find it.
    m_waiting[key].append(index);
    // Nothing comes for a URL that failed a moment ago: the row keeps its placeholder.
    if (cache.load(url, shape, this, [this, key](const QImage&) { arrived(key); }) == 0)
        m_waiting.remove(key);
    return {};
}

void NetImagePainter::releaseHidden() {
    m_sinceRelease.start();
    for (auto it = m_held.begin(); it != m_held.end();)
        it = rowVisible(it.key()) ? std::next(it) : m_held.erase(it);
}

void NetImagePainter::paint(QPainter* painter, const QRectF& rect, const QString& url,
                            const QModelIndex& index, BoxFit fit, double radius) {
    // Decoded for the device pixels of this very box, corners included, and drawn as it is.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 50x40 box at ratio 2 asks for 100x80 pixels, and a radius of 8 becomes 16.
    ImageShape shape;
    shape.pixels = (rect.size() * ratio).toSize();
    shape.fit = fit;
    shape.radius = radius * ratio;
    shape.ratio = ratio;
    const QImage picture = shape.pixels.isEmpty() ? QImage() : image(url, index, shape);
    if (picture.isNull()) {
        if (url.isEmpty()) {
            drawPlaceholder(painter, rect, radius);
            return;
        }
        drawLoading(painter, rect, fit, radius, m_view->viewport());
        return;
    }
    const QSizeF own = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QRectF target = fit == BoxFit::Cover ? rect : LocalPNG::fitRect(own, rect, BoxFit::None);
    painter->drawImage(target.topLeft(), picture);
}

void NetImagePainter::arrived(const QString& key) {
    // take() removes the entry first, so a repaint that misses the cache starts a new load instead
    // of joining a finished one.
    const QList<QPersistentModelIndex> rows = m_waiting.take(key);
    for (const QPersistentModelIndex& row : rows) {
        if (row.isValid())
            m_view->update(row);
    }
}

bool NetImagePainter::rowVisible(const QPersistentModelIndex& index) const {
    return index.isValid() && m_view->visualRect(index).intersects(m_view->viewport()->rect());
}

// Runs on each frame until the list is slow enough, then stops the timer; image() starts it again
// when it defers another row.
void NetImagePainter::retryDeferred() {
    const ScrollVelocity* velocity = ScrollVelocity::of(m_view);
    if (velocity && velocity->tooFastForLoads())
        return;
    m_retry.stop();
    const auto deferred = std::exchange(m_deferred, {});
    for (auto it = deferred.begin(); it != deferred.end(); ++it) {
        // Rows that flew past are not loaded; a row still on screen asks again as it repaints.
        for (const QPersistentModelIndex& row : it.value()) {
            if (rowVisible(row))
                m_view->update(row);
        }
    }
}

void NetImagePainter::drawPicture(QPainter* painter, const QRectF& rect, const QImage& image,
                                  BoxFit fit, double radius) {
    if (image.isNull() || rect.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(rect, radius, radius);
        // Intersecting keeps a clip already set on the painter, which replacing it would drop.
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    if (fit == BoxFit::Cover)
        painter->drawImage(rect, image, coverSource(image.size(), rect));
    else
        painter->drawImage(LocalPNG::fitRect(image.size(), rect, fit), image);
    painter->restore();
}

void NetImagePainter::drawPlaceholder(QPainter* painter, const QRectF& rect, double radius) {
    const QColor grey = QColor::fromRgba(StyleTheme::gray204Color);
    if (radius <= 0) {
        painter->fillRect(rect, grey);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(grey);
    painter->drawRoundedRect(rect, radius, radius);
    painter->restore();
}

// The repaint area goes through the painter's transform, because rect is in the painter's
// coordinates and the widget wants its own. It is rounded outwards and widened by one pixel to
// take in smoothed edges.
void NetImagePainter::drawLoading(QPainter* painter, const QRectF& rect, BoxFit fit, double radius,
                                  QWidget* repaint) {
    LoadingPlaceholder::paint(*painter, rect, fit, radius, LoadingPlaceholder::now());
    // Only what is drawn on the widget itself moves on; a grab into a picture stays still.
    if (repaint && painter->device() == repaint)
        LoadingPlaceholder::animate(
            repaint, painter->transform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1));
}
