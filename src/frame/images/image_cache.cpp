#include "images/image_cache.h"

#include "images/image_request_async.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace {

// QCache counts in whole units; kibibytes keep large budgets within range on every platform.
qsizetype costOf(const QImage& image) {
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

ImageCache& ImageCache::instance() {
    static ImageCache* cache = new ImageCache;
    return *cache;
}

ImageCache::ImageCache() {
    m_images.setMaxCost(128 * 1024);
    // Fitted copies are small, and a screenful of them is what keeps drawing cheap.
    m_fitted.setMaxCost(48 * 1024);
    m_clock.start();
}

QImage ImageCache::find(const QString& url) {
    if (const QImage* image = m_images.object(url))
        return *image;
    return {};
}

bool ImageCache::isLoading(const QString& url) const {
    return m_pending.contains(url);
}

quint64 ImageCache::load(const QString& url, QObject* context, OnImage onImage) {
    if (url.isEmpty())
        return 0;
    if (const QImage* image = m_images.object(url)) {
        if (onImage)
            onImage(*image);
        return 0;
    }
    if (!m_pending.contains(url)) {
        const auto failed = m_failedAt.constFind(url);
        if (failed != m_failedAt.constEnd() && m_clock.elapsed() - *failed < m_retryAfterMs)
            return 0;
        m_failedAt.remove(url);
    }
    const bool startNow = !m_pending.contains(url);
    const quint64 ticket = m_nextTicket++;
    m_pending[url].listeners.append({ticket, context, context != nullptr, std::move(onImage)});
    m_ticketUrls.insert(ticket, url);
    if (startNow)
        start(url);
    return ticket;
}

void ImageCache::rememberFailure(const QString& url) {
    const qint64 now = m_clock.elapsed();
    if (m_failedAt.size() >= m_maxFailures && !m_failedAt.contains(url)) {
        // A failure past its wait means nothing any more; when none is, the oldest goes.
        for (auto it = m_failedAt.begin(); it != m_failedAt.end();)
            it = now - *it >= m_retryAfterMs ? m_failedAt.erase(it) : std::next(it);
        while (!m_failedAt.isEmpty() && m_failedAt.size() >= m_maxFailures) {
            auto oldest = m_failedAt.begin();
            for (auto it = m_failedAt.begin(); it != m_failedAt.end(); ++it)
                if (*it < *oldest)
                    oldest = it;
            m_failedAt.erase(oldest);
        }
    }
    if (m_maxFailures > 0)
        m_failedAt.insert(url, now);
}

void ImageCache::setMaximumFailures(int count) {
    m_maxFailures = std::max(0, count);
    while (m_failedAt.size() > m_maxFailures) {
        auto oldest = m_failedAt.begin();
        for (auto it = m_failedAt.begin(); it != m_failedAt.end(); ++it)
            if (*it < *oldest)
                oldest = it;
        m_failedAt.erase(oldest);
    }
}

int ImageCache::failureCount() const {
    return int(m_failedAt.size());
}

void ImageCache::start(const QString& url) {
    ImageRequestAsync::getImage(url, this, [this, url](const ImageRequestAsync::Result& result) {
        finished(url, result.ok() ? result.image : QImage());
    });
}

void ImageCache::finished(const QString& url, const QImage& image) {
    const Pending pending = m_pending.take(url);
    for (const Listener& l : pending.listeners)
        m_ticketUrls.remove(l.ticket);
    if (image.isNull()) {
        rememberFailure(url);
        emit loadFailed(url);
        return;
    }
    m_images.insert(url, new QImage(image), costOf(image));
    for (const Listener& l : pending.listeners) {
        if (l.hadContext && l.context.isNull())
            continue;
        if (l.onImage)
            l.onImage(image);
    }
    emit imageReady(url);
}

void ImageCache::cancel(quint64 ticket) {
    const auto it = m_ticketUrls.find(ticket);
    if (it == m_ticketUrls.end())
        return;
    const auto pending = m_pending.find(*it);
    if (pending != m_pending.end())
        pending->listeners.removeIf([ticket](const Listener& l) { return l.ticket == ticket; });
    m_ticketUrls.erase(it);
}

QImage ImageCache::fitted(const QString& url, const QImage& source, QSize pixels, BoxFit fit,
                          double radius, double ratio, QObject* context, OnImage onReady) {
    if (source.isNull() || pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(url)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(int(fit))
                            .arg(radius)
                            .arg(ratio);
    if (const QImage* held = m_fitted.object(key))
        return *held;
    const bool startNow = !m_fitting.contains(key);
    m_fitting[key].listeners.append({0, context, context != nullptr, std::move(onReady)});
    if (!startNow)
        return {};
    QPointer<ImageCache> self(this);
    ImageRequestAsync::runOnWorker([self, key, source, pixels, fit, radius, ratio] {
        QImage made = makeFitted(source, pixels, fit, radius, ratio);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, key, made = std::move(made)] {
                if (!self)
                    return;
                const Pending pending = self->m_fitting.take(key);
                if (made.isNull())
                    return;
                self->m_fitted.insert(key, new QImage(made), costOf(made));
                for (const Listener& l : pending.listeners) {
                    if ((!l.hadContext || !l.context.isNull()) && l.onImage)
                        l.onImage(made);
                }
            },
            Qt::QueuedConnection);
    });
    return {};
}

QImage ImageCache::makeFitted(const QImage& source, QSize pixels, BoxFit fit, double radius,
                              double ratio) {
    if (source.isNull() || pixels.isEmpty())
        return {};
    QRectF part(QPointF(0, 0), QSizeF(source.size()));
    if (fit == BoxFit::Cover) {
        const double scale = std::max(double(pixels.width()) / source.width(),
                                      double(pixels.height()) / source.height());
        const QSizeF cut(pixels.width() / scale, pixels.height() / scale);
        part = QRectF(
            QPointF((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2), cut);
    }
    const QRect whole(QPoint(0, 0), source.size());
    if (radius <= 0 && pixels == source.size() && part.toAlignedRect() == whole) {
        // Shown at its own size with square corners: the copy is the picture itself, shared,
        // not a second buffer of the same pixels.
        QImage same = source;
        same.setDevicePixelRatio(ratio);
        return same;
    }
    QImage scaled = source.copy(part.toAlignedRect())
                        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (radius <= 0) {
        scaled.setDevicePixelRatio(ratio);
        return scaled;
    }
    QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(scaled);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    p.end();
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

void ImageCache::clear() {
    m_fitted.clear();
    m_images.clear();
    m_failedAt.clear();
}

void ImageCache::setMaximumBytes(qint64 bytes) {
    m_images.setMaxCost(std::max<qsizetype>(1, bytes / 1024));
}

qint64 ImageCache::maximumBytes() const {
    return qint64(m_images.maxCost()) * 1024;
}

qint64 ImageCache::currentBytes() const {
    return qint64(m_images.totalCost()) * 1024;
}

int ImageCache::count() const {
    return int(m_images.count());
}

void ImageCache::setRetryAfterMs(int ms) {
    m_retryAfterMs = ms;
}
