#pragma once

#include "images/image_request_async.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

/// The decoded pictures of the run, each by URL and shape (the device pixels of the box that
/// shows it), within a byte budget, and the loads under way: every view of a URL at one shape
/// joins the one load of that pair, and every shape of a URL shares its one download, so a URL
/// is downloaded once and decoded once per shape however many views show it. Over budget, the
/// pictures shown least recently leave first; a picture that a view still holds (one on a page
/// that exists, or a painted row on screen) never leaves. Interface thread only.
class ImageCache : public QObject {
    Q_OBJECT
public:
    using OnImage = std::function<void(const QImage& image)>;

    /// The cache of the program.
    static ImageCache& instance();

    /// The picture of `url` decoded for `shape` (its own size by default), counted as shown; a
    /// null image when it is not held.
    QImage find(const QString& url, const ImageShape& shape = {});
    /// True when a picture of `url` is held at any shape.
    bool holds(const QString& url) const;
    /// True while a load of `url` is under way, at any shape.
    bool isLoading(const QString& url) const;
    /// True while a load of `url` at `shape` is under way.
    bool isLoading(const QString& url, const ImageShape& shape) const;
    /// The picture's own size once one of its shapes has been decoded; invalid before.
    QSize sourceSize(const QString& url) const;

    /// Shows the picture of `url` at its own size to `onImage`, as the load below.
    quint64 load(const QString& url, QObject* context, OnImage onImage);
    /// Shows the picture of `url` decoded for `shape` to `onImage`: at once when it is held;
    /// otherwise when the load that this call starts or joins brings it. `onImage` runs on the
    /// interface thread, never after `context` is destroyed, and not at all for a failed load.
    /// Returns a ticket for `cancel` (0 when `onImage` already ran or nothing will come).
    quint64 load(const QString& url, const ImageShape& shape, QObject* context, OnImage onImage);
    /// Takes back the listener of `ticket`; the load itself goes on for the other views.
    void cancel(quint64 ticket);

    /// Drops every decoded picture and every remembered failure; loads under way go on.
    void clear();

    /// The byte budget of the decoded pictures that no view holds, by default.
    static constexpr qint64 kDefaultMaximumBytes = 4 << 20;
    /// The byte budget of the decoded pictures that no view holds.
    void setMaximumBytes(qint64 bytes);
    qint64 maximumBytes() const;
    /// The bytes of every picture held, those that views hold included.
    qint64 currentBytes() const;
    int count() const;
    /// How long a failed URL is left alone before a new view may try it again (default 30 s).
    void setRetryAfterMs(int ms);
    /// How many failed URLs are remembered at most (default 1024): past that, those whose wait
    /// is over go first, then the oldest, which may be tried again at once.
    void setMaximumFailures(int count);
    int failureCount() const;

signals:
    /// A load ended with a picture.
    void imageReady(const QString& url);
    /// A load ended without a picture; its views keep their placeholders.
    void loadFailed(const QString& url);

private:
    struct Listener {
        quint64 ticket = 0;
        QPointer<QObject> context;
        bool hadContext = false;
        OnImage onImage;
    };
    struct Pending {
        QString url;
        ImageShape shape;
        QList<Listener> listeners;
    };
    struct Entry {
        QImage image;
        QString url;
        quint64 shown = 0;
    };

    ImageCache();
    static QString keyOf(const QString& url, const ImageShape& shape);
    void start(const QString& url, const QString& key);
    void fetched(const QString& url, const ImageRequestAsync::Result& result);
    void decoded(const QString& key, const QImage& image, QSize source);
    void failed(const QString& url, const QList<QString>& keys);
    void drop(const QString& key);
    void trim();
    void rememberFailure(const QString& url);

    QHash<QString, Entry> m_entries;
    QHash<QString, int> m_entriesOfUrl;
    qint64 m_bytes = 0;
    qint64 m_maxBytes = kDefaultMaximumBytes;
    quint64 m_shownClock = 0;
    QHash<QString, Pending> m_pending;
    QHash<QString, int> m_pendingOfUrl;
    // The keys waiting for the bytes of each URL being fetched.
    QHash<QString, QList<QString>> m_fetching;
    QHash<QString, QSize> m_sourceSizes;
    QHash<quint64, QString> m_ticketKeys;
    QHash<QString, qint64> m_failedAt;
    QElapsedTimer m_clock;
    quint64 m_nextTicket = 1;
    int m_retryAfterMs = 30000;
    int m_maxFailures = 1024;
};
