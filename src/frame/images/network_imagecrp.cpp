/*
 * Forwards each request for one URL to the shared image cache, and asks the scrolling list around
 * the context whether a load should wait. It keeps no picture or load state of its own.
 */
#include "images/network_imagecrp.h"

#include "images/image_cache.h"
#include "lists/scroll_velocity.h"

#include <QHashFunctions>
#include <QImage>

NetworkImageCRP::NetworkImageCRP(QString url, QWidget* context)
    : m_url(std::move(url)), m_context(context) {}

QImage NetworkImageCRP::cachedImage(const ImageShape& shape) const {
    return ImageCache::instance().find(m_url, shape);
}

bool NetworkImageCRP::isLoading() const {
    return ImageCache::instance().isLoading(m_url);
}

// Without a velocity for the context, loads are not held back.
bool NetworkImageCRP::deferLoading() const {
    const ScrollVelocity* velocity = ScrollVelocity::around(m_context);
    return velocity && velocity->tooFastForLoads();
}

quint64 NetworkImageCRP::load(QObject* receiver, std::function<void(const QImage&)> onImage,
                              const ImageShape& shape) const {
    return ImageCache::instance().load(m_url, shape, receiver, std::move(onImage));
}

void NetworkImageCRP::cancel(quint64 ticket) {
    ImageCache::instance().cancel(ticket);
}

// scale() is fixed at 1.0, so sources with equal URLs get equal hashes.
size_t qHash(const NetworkImageCRP& source, size_t seed) {
    return qHashMulti(seed, source.url(), source.scale());
}
