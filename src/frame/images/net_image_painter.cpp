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
    connect(&ImageCache::instance(), &ImageCache::loadFailed, this,
            [this](const QString& url) { m_waiting.remove(url); });
}

QImage NetImagePainter::image(const QString& url, const QModelIndex& index) {
    if (url.isEmpty())
        return {};
    ImageCache& cache = ImageCache::instance();
    const QImage held = cache.find(url);
    if (!held.isNull())
        return held;
    const auto waiting = m_waiting.find(url);
    if (waiting != m_waiting.end()) {
        if (!waiting->contains(index))
            waiting->append(index);
        return {};
    }
    const ScrollVelocity* velocity = ScrollVelocity::of(m_view);
    if (!cache.isLoading(url) && velocity && velocity->tooFastForLoads()) {
        QList<QPersistentModelIndex>& rows = m_deferred[url];
        if (!rows.contains(index))
            rows.append(index);
        if (!m_retry.isActive())
            m_retry.start();
        return {};
    }
    m_waiting[url].append(index);
    // Nothing comes for a URL that failed a moment ago: the row keeps its placeholder.
    if (cache.load(url, this, [this, url](const QImage&) { arrived(url); }) == 0)
        m_waiting.remove(url);
    return {};
}

void NetImagePainter::paint(QPainter* painter, const QRectF& rect, const QString& url,
                            const QModelIndex& index, BoxFit fit, double radius) {
    const QImage picture = image(url, index);
    if (picture.isNull()) {
        if (url.isEmpty()) {
            drawPlaceholder(painter, rect, radius);
            return;
        }
        drawLoading(painter, rect, fit, radius, m_view->viewport());
        return;
    }
    // Drawn from a copy made on a worker for this box; the first paint scales the picture itself.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF target =
        fit == BoxFit::Cover ? rect : LocalPNG::fitRect(picture.size(), rect, fit);
    const QSize pixels = (target.size() * ratio).toSize();
    const QPersistentModelIndex row(index);
    const QImage copy = ImageCache::instance().fitted(url, picture, pixels, fit, radius * ratio,
                                                      ratio, this, [this, row](const QImage&) {
                                                          if (row.isValid())
                                                              m_view->update(row);
                                                      });
    if (copy.isNull()) {
        drawPicture(painter, rect, picture, fit, radius);
        return;
    }
    painter->drawImage(target.topLeft(), copy);
}

void NetImagePainter::arrived(const QString& url) {
    const QList<QPersistentModelIndex> rows = m_waiting.take(url);
    for (const QPersistentModelIndex& row : rows) {
        if (row.isValid())
            m_view->update(row);
    }
}

bool NetImagePainter::rowVisible(const QPersistentModelIndex& index) const {
    return index.isValid() && m_view->visualRect(index).intersects(m_view->viewport()->rect());
}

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

void NetImagePainter::drawLoading(QPainter* painter, const QRectF& rect, BoxFit fit, double radius,
                                  QWidget* repaint) {
    LoadingPlaceholder::paint(*painter, rect, fit, radius, LoadingPlaceholder::now());
    // Only what is drawn on the widget itself moves on; a grab into a picture stays still.
    if (repaint && painter->device() == repaint)
        LoadingPlaceholder::animate(
            repaint, painter->transform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1));
}
