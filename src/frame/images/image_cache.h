#pragma once

#include "overlays/local_png.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

/// The decoded pictures of the run, by URL, within a byte budget (least recently used go
/// first), and the loads under way: every view of a URL joins the one load of that URL, so a
/// URL is downloaded and decoded once however many views show it. Interface thread only.
class ImageCache : public QObject {
    Q_OBJECT
public:
    using OnImage = std::function<void(const QImage& image)>;

    /// The cache of the program.
    static ImageCache& instance();

    /// The decoded picture of `url`; a null image when it is not held.
    QImage find(const QString& url);
    /// True while a load of `url` is under way.
    bool isLoading(const QString& url) const;

    /// Shows the picture of `url` to `onImage`: at once when it is held; otherwise when the load
    /// that this call starts or joins brings it. `onImage` runs on the interface thread, never
    /// after `context` is destroyed, and not at all for a failed load. Returns a ticket for
    /// `cancel` (0 when `onImage` already ran or nothing will come).
    quint64 load(const QString& url, QObject* context, OnImage onImage);
    /// Takes back the listener of `ticket`; the load itself goes on for the other views.
    void cancel(quint64 ticket);

    /// The picture of `url` made ready for one box: `pixels` device pixels under `fit`, with
    /// corners of `radius` device pixels cut round and the device-pixel `ratio` of the screen,
    /// so that drawing it is a plain copy. Returns it when it is held; otherwise makes it from
    /// `source` on a worker and returns a null image, and `onReady` runs (on the interface
    /// thread, never after `context` is destroyed) once it is held.
    QImage fitted(const QString& url, const QImage& source, QSize pixels, BoxFit fit, double radius,
                  double ratio, QObject* context, OnImage onReady);
    /// What `fitted` makes, done where it is called.
    static QImage makeFitted(const QImage& source, QSize pixels, BoxFit fit, double radius,
                             double ratio = 1.0);

    /// Drops every decoded picture, every fitted copy and every remembered failure; loads under
    /// way go on.
    void clear();

    /// The byte budget of the decoded pictures (default 128 MiB).
    void setMaximumBytes(qint64 bytes);
    qint64 maximumBytes() const;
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
        QList<Listener> listeners;
    };

    ImageCache();
    void start(const QString& url);
    void finished(const QString& url, const QImage& image);
    void rememberFailure(const QString& url);

    QCache<QString, QImage> m_images;
    QHash<QString, Pending> m_pending;
    QCache<QString, QImage> m_fitted;
    QHash<QString, Pending> m_fitting;
    QHash<quint64, QString> m_ticketUrls;
    QHash<QString, qint64> m_failedAt;
    QElapsedTimer m_clock;
    quint64 m_nextTicket = 1;
    int m_retryAfterMs = 30000;
    int m_maxFailures = 1024;
};
