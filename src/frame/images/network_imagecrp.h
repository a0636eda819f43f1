#pragma once

#include "images/image_request_async.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QImage;

/// The picture source of one network image URL: the key under which the decoded-picture cache
/// holds it, and the loader that brings it there through `ImageRequestAsync`. Two sources are
/// equal when their URLs are, so views of one URL share one load and one decoding.
class NetworkImageCRP {
public:
    /// `context` is the view that shows the picture; only its scrolling list is looked at.
    explicit NetworkImageCRP(QString url = {}, QWidget* context = nullptr);

    const QString& url() const { return m_url; }
    double scale() const { return 1.0; }
    QWidget* context() const { return m_context; }

    bool operator==(const NetworkImageCRP& other) const { return m_url == other.m_url; }

    /// The picture decoded for `shape` (its own size by default) when the cache holds it; a null
    /// image otherwise.
    QImage cachedImage(const ImageShape& shape = {}) const;
    /// True while a load of this URL is under way.
    bool isLoading() const;
    /// True while the list around the context scrolls too fast for a new load to start.
    bool deferLoading() const;

    /// Starts or joins the load of the picture decoded for `shape`; `onImage` runs on the interface
    /// thread with the picture, never after `receiver` is destroyed and not at all when the load
    /// fails. Returns a ticket for `cancel` (0 when `onImage` ran at once or nothing will come).
    quint64 load(QObject* receiver, std::function<void(const QImage&)> onImage,
                 const ImageShape& shape = {}) const;
    /// Takes back the listener of a ticket of `load`.
    static void cancel(quint64 ticket);

private:
    QString m_url;
    QPointer<QWidget> m_context;
};

/// Built from the URL and the scale, as equality ignores the context.
size_t qHash(const NetworkImageCRP& source, size_t seed = 0);
