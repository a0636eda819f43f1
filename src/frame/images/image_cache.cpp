/*
 * Takes an image URL from request to decoded picture in memory. A load that finds nothing held
 * records a listener under the key of its URL and shape, and the first listener of a key starts or
 * joins the download. The bytes then go to one worker decode per key, and each result is posted
 * back to be stored, handed to the listeners and weighed against the byte budget. The per-URL
 * counters and the byte total mirror the hashes of entries and pending loads, so they have to
 * change together.
 */
#include "images/image_cache.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// Past this many, the remembered sizes of pictures start again from nothing.
constexpr int kMaxSourceSizes = 4096;

} // namespace

ImageCache& ImageCache::instance() {
    static ImageCache* cache = new ImageCache;
    return *cache;
}

ImageCache::ImageCache() {
    m_clock.start();
}

// A plain URL is the key of the natural shape; otherwise URL "u" at 100x50 pixels, fit 0, radius
// 4, ratio 1 gives "u|100x50|0|4|1".
QString ImageCache::keyOf(const QString& url, const ImageShape& shape) {
    if (shape.natural())
        return url;
    return QStringLiteral("%1|%2x%3|%4|%5|%6")
        .arg(url)
        .arg(shape.pixels.width())
        .arg(shape.pixels.height())
        .arg(int(shape.fit))
        .arg(shape.radius)
        .arg(shape.ratio);
}

QImage ImageCache::find(const QString& url, const ImageShape& shape) {
    const auto it = m_entries.find(keyOf(url, shape));
    if (it == m_entries.end())
        return {};
    // The stamp is a counter, not a time: a higher one means shown later, which is the order
    // trim() evicts by.
    it->shown = ++m_shownClock;
    return it->image;
}

bool ImageCache::holds(const QString& url) const {
    return m_entriesOfUrl.value(url) > 0;
}

bool ImageCache::isLoading(const QString& url) const {
    return m_pendingOfUrl.value(url) > 0;
}

bool ImageCache::isLoading(const QString& url, const ImageShape& shape) const {
    return m_pending.contains(keyOf(url, shape));
}

// Kept apart from the entries, so the size outlives the eviction of the picture.
QSize ImageCache::sourceSize(const QString& url) const {
    return m_sourceSizes.value(url);
}

quint64 ImageCache::load(const QString& url, QObject* context, OnImage onImage) {
    return load(url, ImageShape{}, context, std::move(onImage));
}

quint64 ImageCache::load(const QString& url, const ImageShape& shape, QObject* context,
                         OnImage onImage) {
    if (url.isEmpty())
        return 0;
    const QString key = keyOf(url, shape);
    if (const auto held = m_entries.find(key); held != m_entries.end()) {
        held->shown = ++m_shownClock;
        // The callback gets its own copy, since it may call back into the cache and remove or move
        // the entry.
        if (onImage)
            onImage(QImage(held->image));
        return 0;
    }
    // The wait after a failure applies only when no shape of the URL is loading. With 30000 ms, a
    // failure at 10000 refuses loads up to 39999 and lets one through at 40000.
    if (!isLoading(url)) {
        const auto failed = m_failedAt.constFind(url);
        if (failed != m_failedAt.constEnd() && m_clock.elapsed() - *failed < m_retryAfterMs)
            return 0;
        m_failedAt.remove(url);
    }
    // Has to be read before the next lookup, which creates the pending entry.
    const bool startNow = !m_pending.contains(key);
    const quint64 ticket = m_nextTicket++;
    Pending& pending = m_pending[key];
    if (startNow) {
        pending.url = url;
        pending.shape = shape;
        ++m_pendingOfUrl[url];
    }
    // Whether a context was given is stored separately, because a null QPointer alone cannot tell
    // "none given" from "destroyed since".
    pending.listeners.append({ticket, context, context != nullptr, std::move(onImage)});
    m_ticketKeys.insert(ticket, key);
    if (startNow)
        start(url, key);
    return ticket;
}

void ImageCache::start(const QString& url, const QString& key) {
    // Every shape of a URL waits for the one download of its bytes.
    const auto fetching = m_fetching.find(url);
    if (fetching != m_fetching.end()) {
        fetching->append(key);
        return;
    }
    m_fetching.insert(url, {key});
    ImageRequestAsync::getImageRequest(
        url, this, [this, url](const ImageRequestAsync::Result& result) { fetched(url, result); });
}

void ImageCache::fetched(const QString& url, const ImageRequestAsync::Result& result) {
    // Taking the list ends the sharing: a new shape asked for from here on starts another
    // download, even while these keys are being decoded.
    const QList<QString> keys = m_fetching.take(url);
    if (!result.ok() || !result.picture) {
        failed(url, keys);
        return;
    }
    QPointer<ImageCache> self(this);
    for (const QString& key : keys) {
        const auto pending = m_pending.constFind(key);
        if (pending == m_pending.constEnd())
            continue;
        const ImageShape shape = pending->shape;
        const QByteArray bytes = result.bytes;
        ImageRequestAsync::runOnWorker([self, key, bytes, shape] {
            QSize source;
            QImage image = ImageRequestAsync::decode(bytes, shape, nullptr, &source);
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            // The result returns to the application object's thread, and only there is the guarded
            // pointer tested and used.
            QMetaObject::invokeMethod(
                app,
                [self, key, image = std::move(image), source] {
                    if (self)
                        self->decoded(key, image, source);
                },
                Qt::QueuedConnection);
        });
    }
}

// Serves a failed download, with every waiting key, and a failed decode, with just its own key.
void ImageCache::failed(const QString& url, const QList<QString>& keys) {
    for (const QString& key : keys) {
        const Pending pending = m_pending.take(key);
        for (const Listener& l : pending.listeners)
            m_ticketKeys.remove(l.ticket);
        if (--m_pendingOfUrl[url] <= 0)
            m_pendingOfUrl.remove(url);
    }
    // Recorded before the signal, so a slot that loads the URL again at once already meets the
    // wait.
    rememberFailure(url);
    emit loadFailed(url);
}

void ImageCache::decoded(const QString& key, const QImage& image, QSize source) {
    const auto found = m_pending.constFind(key);
    if (found == m_pending.constEnd())
        return;
    const QString url = found->url;
    if (image.isNull()) {
        failed(url, {key});
        return;
    }
    // Taken out before the callbacks run, so a listener that starts new loads cannot disturb the
    // list being walked.
    const Pending pending = m_pending.take(key);
    if (--m_pendingOfUrl[url] <= 0)
        m_pendingOfUrl.remove(url);
    for (const Listener& l : pending.listeners)
        m_ticketKeys.remove(l.ticket);
    if (source.isValid()) {
        if (m_sourceSizes.size() >= kMaxSourceSizes && !m_sourceSizes.contains(url))
            m_sourceSizes.clear();
        m_sourceSizes.insert(url, source);
    }
    // An entry already under this key leaves first, or its bytes and its count would be added
    // twice.
    drop(key);
    m_entries.insert(key, Entry{image, url, ++m_shownClock});
    ++m_entriesOfUrl[url];
    m_bytes += image.sizeInBytes();
    for (const Listener& l : pending.listeners) {
        if (l.hadContext && l.context.isNull())
            continue;
        if (l.onImage)
            l.onImage(image);
    }
    // The caller's image still shares the new entry's pixels, so this pass cannot evict it, even
    // with a budget of 0.
    trim();
    emit imageReady(url);
}

void ImageCache::drop(const QString& key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_bytes -= it->image.sizeInBytes();
    if (--m_entriesOfUrl[it->url] <= 0)
        m_entriesOfUrl.remove(it->url);
    m_entries.erase(it);
}

void ImageCache::trim() {
    if (m_bytes <= m_maxBytes)
        return;
    // Only the cache's own copy may go: one that a view still holds shares its pixels and stays.
    std::vector<std::pair<quint64, QString>> order;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->image.isDetached())
            order.emplace_back(it->shown, it.key());
    }
    // Stamps are unique, so they alone set the order. With a 4 MiB budget and unheld pictures of
    // 2, 2 and 1 MiB, dropping the oldest leaves 3 MiB and the loop stops.
    std::sort(order.begin(), order.end());
    for (const auto& [shown, key] : order) {
        if (m_bytes <= m_maxBytes)
            break;
        drop(key);
    }
}

void ImageCache::rememberFailure(const QString& url) {
    const qint64 now = m_clock.elapsed();
    if (m_failedAt.size() >= m_maxFailures && !m_failedAt.contains(url)) {
        // A failure past its wait means nothing any more; when none is, the oldest goes.
        for (auto it = m_failedAt.begin(); it != m_failedAt.end();)
            it = now - *it >= m_retryAfterMs ? m_failedAt.erase(it) : std::next(it);
        // The empty check ends the loop when the maximum is 0, as the size can never fall below
        // that.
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

void ImageCache::cancel(quint64 ticket) {
    const auto it = m_ticketKeys.find(ticket);
    if (it == m_ticketKeys.end())
        return;
    const auto pending = m_pending.find(*it);
    // The pending entry stays even without listeners, so the picture is still decoded and cached.
    if (pending != m_pending.end())
        pending->listeners.removeIf([ticket](const Listener& l) { return l.ticket == ticket; });
    m_ticketKeys.erase(it);
}

// Pending loads and their counters are left alone, because their results still arrive and are
// stored.
void ImageCache::clear() {
    m_entries.clear();
    m_entriesOfUrl.clear();
    m_bytes = 0;
    m_failedAt.clear();
    m_sourceSizes.clear();
}

void ImageCache::setMaximumBytes(qint64 bytes) {
    m_maxBytes = std::max<qint64>(0, bytes);
    trim();
}

qint64 ImageCache::maximumBytes() const {
    return m_maxBytes;
}

qint64 ImageCache::currentBytes() const {
    return m_bytes;
}

int ImageCache::count() const {
    return int(m_entries.size());
}

// Applies to failures already remembered too, since only their times are stored; 0 allows a retry
// at once.
void ImageCache::setRetryAfterMs(int ms) {
    m_retryAfterMs = ms;
}
