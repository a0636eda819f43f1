#include "images/image_request_async.h"

#include "global/app_global.h"
#include "images/image_box.h"
#include "net/enc_decrypt.h"
#include "net/http_client.h"
#include "net/tls_settings.h"
#include "store/kv_box.h"
#include "util/worker_pool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcImages, "vexa.frame.images")

namespace {

// True once the workers are being stopped (as the application object goes away): downloads under
// way end at once, so that nothing waits for a slow host at exit, and no new job starts.
bool closing() {
    return WorkerPool::closing();
}

constexpr int kExitWatchMs = 50;
std::atomic<int> g_timeoutMs{ImageRequestAsync::Limits().timeoutMs};
std::atomic<int> g_idleTimeoutMs{ImageRequestAsync::Limits().idleTimeoutMs};
std::atomic<qint64> g_maxBodyBytes{ImageRequestAsync::Limits().maxBodyBytes};
QThreadPool* g_pool = nullptr;

std::atomic<int> g_downloads{0};
std::atomic<int> g_decodes{0};
std::atomic<int> g_boxHits{0};
std::atomic<int> g_boxWrites{0};

// The one HTTP client of the picture jobs, on a thread of its own. A job hands its request over
// and waits on its worker for the answer; the client is made on its first request. Like the API
// client it lives for the run: at exit its downloads are aborted (`closing`), and neither it nor
// the threads it runs on are ended, which would leave them winding down as the process ends.
struct SharedClient {
    QThread thread;
    QObject* home = nullptr;
    QNetworkAccessManager* manager = nullptr;
};

SharedClient& sharedClient() {
    static SharedClient* client = [] {
        auto* c = new SharedClient;
        c->thread.setObjectName(QStringLiteral("picture-http"));
        c->home = new QObject;
        c->home->moveToThread(&c->thread);
        c->thread.start();
        return c;
    }();
    return *client;
}

// What one download brought, filled in on the client's thread.
struct Download {
    QSemaphore done;
    QByteArray body;
    QVariant status;
    QString errorText;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool tooLarge = false;
    bool timedOut = false;
    bool badRedirect = false;
};

// Runs on the client's thread: starts the request of `req` and releases `state->done` once its
// reply has ended, whichever way.
void startDownload(const QNetworkRequest& req, const std::shared_ptr<Download>& state,
                   qint64 maxBody, int timeoutMs) {
    SharedClient& client = sharedClient();
    if (!client.manager)
        client.manager = new QNetworkAccessManager(client.home);
    const QUrl address = req.url();
    QNetworkReply* reply = client.manager->get(req);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    auto* exitWatch = new QTimer(reply);
    exitWatch->setInterval(kExitWatchMs);
    QObject::connect(exitWatch, &QTimer::timeout, reply, [reply] {
        if (closing())
            reply->abort();
    });
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, state, address](const QUrl& next) {
                         // Redirects stay on web addresses and never step down from https to http.
                         if (HttpClient::isWebUrl(next) &&
                             !(address.scheme() == u"https" && next.scheme() == u"http")) {
                             emit reply->redirectAllowed();
                         } else {
                             state->badRedirect = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, maxBody] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBody) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBody] {
        if (state->tooLarge)
            return;
        state->body += reply->readAll();
        if (state->body.size() > maxBody) {
            state->tooLarge = true;
            state->body.clear();
            reply->abort();
        }
    });
    auto end = [reply, state, deadline] {
        deadline->stop();
        state->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!state->tooLarge && reply->isOpen())
            state->body += reply->readAll();
        state->errorText = reply->errorString();
        state->error = reply->error();
        reply->disconnect();
        reply->deleteLater();
        state->done.release();
    };
    if (reply->isFinished()) {
        end();
        return;
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, end);
    deadline->start(timeoutMs);
    exitWatch->start();
}

QString forLog(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

// A picture whose header announces more pixels than `ImageRequestAsync::kMaxPixels` is refused
// before anything is decoded: a few kilobytes of compressed file could otherwise ask for
// gigabytes.
bool refusedAsTooLarge(QSize announced, QString* error) {
    if (!announced.isValid() ||
        qint64(announced.width()) * announced.height() <= ImageRequestAsync::kMaxPixels)
        return false;
    if (error)
        *error = QStringLiteral("picture too large, %1 x %2")
                     .arg(announced.width())
                     .arg(announced.height());
    return true;
}

// True when `bytes` look like a picture that can be read, judged from its header alone.
bool isPicture(const QByteArray& bytes, QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    ImageRequestAsync::prepareReader(reader, &buffer, bytes);
    if (refusedAsTooLarge(reader.size(), error))
        return false;
    return reader.canRead();
}

// True once the workers are being stopped (as the application object goes away): downloads under
// way end at once, so that nothing waits for a slow host at exit, and no new job starts.

QThreadPool* jobPool() {
    if (g_pool)
        return g_pool;
    if (QThreadPool* pool = WorkerPool::instance())
        return pool;
    // Before the program's pool has started (tests of single views): a pool of the same size,
    // kept for the run like that one, and not the global pool the application waits for.
    static QThreadPool* fallback = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(WorkerPool::workerCount(QThread::idealThreadCount()));
        pool->setExpiryTimeout(WorkerPool::kIdleExpiryMs);
        WorkerPool::drainAtExit(pool);
        return pool;
    }();
    return fallback;
}

// The interface thread comes first: a worker busy decoding never takes the processor from it.
void lowerWorkerPriority() {
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    QThread::currentThread()->setPriority(QThread::LowPriority);
#ifdef Q_OS_LINUX
    // Threads of the normal policy have no priorities on Linux; their niceness is per thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
}

// Runs `job` on a worker and hands its result to `then` on the interface thread.
void onWorker(std::function<ImageRequestAsync::Result()> job,
              std::function<void(const ImageRequestAsync::Result&)> then) {
    ImageRequestAsync::runOnWorker([job = std::move(job), then = std::move(then)]() mutable {
        ImageRequestAsync::Result result = job();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [then = std::move(then), result = std::move(result)] { then(result); },
            Qt::QueuedConnection);
    });
}

void finish(const QPointer<QObject>& context, bool hadContext, const ImageRequestAsync::Done& done,
            const ImageRequestAsync::Result& result) {
    if (hadContext && context.isNull())
        return;
    if (done)
        done(result);
}

void request(const QString& url, bool wantImage, QObject* context, ImageRequestAsync::Done done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    const QString key = ImageRequestAsync::boxKey(url);

    auto fetch = [url, wantImage, guard, hadContext, key, done] {
        onWorker(
            [url, wantImage] {
                ImageRequestAsync::Result result = ImageRequestAsync::isolatedImage(url);
                if (!result.ok()) {
                    result.bytes.clear();
                } else if (wantImage) {
                    result.image = ImageRequestAsync::decode(result.bytes, {}, &result.error);
                    result.picture = !result.image.isNull();
                    if (!result.ok())
                        result.bytes.clear();
                } else {
                    result.picture = isPicture(result.bytes, &result.error);
                    if (!result.ok())
                        result.bytes.clear();
                }
                return result;
            },
            [wantImage, guard, hadContext, key, done](const ImageRequestAsync::Result& fetched) {
                ImageRequestAsync::Result result = fetched;
                // The box open now gets the picture (none when it has been closed meanwhile).
                const KvBox* box = AppGlobal::imageCacheBox;
                const bool store = result.ok() && result.picture && box;
                if (!wantImage)
                    result.image = QImage();
                if (!store) {
                    finish(guard, hadContext, done, result);
                    return;
                }
                // The picture is handed over only once its write is in the box, so that a
                // reader after this one finds it there.
                ImageBox::instance().put(*box, key, result.bytes, nullptr,
                                         [guard, hadContext, done, result](bool written) {
                                             if (written)
                                                 ++g_boxWrites;
                                             finish(guard, hadContext, done, result);
                                         });
            });
    };

    if (!AppGlobal::imageCacheBox) {
        fetch();
        return;
    }
    ImageBox::instance().get(
        *AppGlobal::imageCacheBox, key, nullptr,
        [wantImage, guard, hadContext, done, fetch](const ImageBox::Lookup& lookup) {
            switch (lookup.status) {
            case ImageBox::Lookup::Status::Absent:
                fetch();
                return;
            case ImageBox::Lookup::Status::OtherKind: {
                ImageRequestAsync::Result failed;
                failed.error = QStringLiteral("type error: the cached picture is not a byte array");
                finish(guard, hadContext, done, failed);
                return;
            }
            case ImageBox::Lookup::Status::Bytes:
                break;
            }
            ++g_boxHits;
            ImageRequestAsync::Result hit;
            hit.bytes = lookup.bytes;
            // Only pictures are stored.
            hit.picture = true;
            if (!wantImage) {
                finish(guard, hadContext, done, hit);
                return;
            }
            if (guard.isNull() && hadContext)
                return;
            onWorker(
                [hit] {
                    ImageRequestAsync::Result decoded = hit;
                    decoded.image = ImageRequestAsync::decode(hit.bytes, {}, &decoded.error);
                    decoded.picture = !decoded.image.isNull();
                    if (!decoded.ok())
                        decoded.bytes.clear();
                    return decoded;
                },
                [guard, hadContext, done](const ImageRequestAsync::Result& decoded) {
                    finish(guard, hadContext, done, decoded);
                });
        });
}

} // namespace

void ImageRequestAsync::getImageRequest(const QString& url, QObject* context, Done done) {
    request(url, false, context, std::move(done));
}

void ImageRequestAsync::getImage(const QString& url, QObject* context, Done done) {
    request(url, true, context, std::move(done));
}

ImageRequestAsync::Result ImageRequestAsync::isolatedImage(const QString& url) {
    Result result;
    const QUrl address(url);
    // Only web addresses are fetched: a relative or file address would read local files.
    if (!HttpClient::isWebUrl(address)) {
        result.error = QStringLiteral("Unsupported image address: ") + url;
        return result;
    }

    if (closing()) {
        result.error = QStringLiteral("HTTP request cancelled, ") + url;
        return result;
    }

    QNetworkRequest req(address);
    TlsSettings::apply(req);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setTransferTimeout(g_idleTimeoutMs.load());

    const qint64 maxBody = g_maxBodyBytes.load();
    const int timeoutMs = g_timeoutMs.load();
    ++g_downloads;
    auto state = std::make_shared<Download>();
    QObject* client = sharedClient().home;
    // Once the client has ended (the program is closing) nothing would answer.
    if (!client ||
        !QMetaObject::invokeMethod(
            client,
            [req, state, maxBody, timeoutMs] { startDownload(req, state, maxBody, timeoutMs); },
            Qt::QueuedConnection)) {
        result.error = QStringLiteral("HTTP request cancelled, ") + url;
        return result;
    }
    state->done.acquire();

    const QVariant status = state->status;
    const QString errorText = state->errorText;
    const QNetworkReply::NetworkError error = state->error;
    const bool tooLarge = state->tooLarge;
    const bool timedOut = state->timedOut;
    const bool badRedirect = state->badRedirect;
    QByteArray body = std::move(state->body);

    if (tooLarge) {
        result.error = QStringLiteral("HTTP response too large, ") + url;
    } else if (timedOut) {
        result.error = QStringLiteral("HTTP request timed out, ") + url;
    } else if (badRedirect) {
        result.error = QStringLiteral("HTTP redirect refused, ") + url;
    } else if (!status.isValid()) {
        result.error =
            errorText.isEmpty() ? QStringLiteral("HTTP request failed, ") + url : errorText;
    } else if (status.toInt() != 200) {
        result.error =
            QStringLiteral("HTTP request failed, statusCode: %1, %2").arg(status.toInt()).arg(url);
    } else if (error != QNetworkReply::NoError) {
        // The status line came but the body broke off.
        result.error = errorText;
    } else if (body.isEmpty()) {
        result.error = QStringLiteral("HTTP request is an empty file");
    } else if (std::optional<QByteArray> plain = EncDecrypt::decryptImage(body)) {
        result.bytes = std::move(*plain);
    } else {
        result.error = QStringLiteral("EncDecrypt failed");
    }
    if (!result.ok())
        qCDebug(lcImages) << "picture not loaded:" << forLog(address);
    return result;
}

QImage ImageRequestAsync::decode(const QByteArray& bytes, const ImageShape& shape, QString* error,
                                 QSize* source) {
    ++g_decodes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    prepareReader(reader, &buffer, bytes);
    const QSize announced = reader.size();
    if (source)
        *source = announced;
    if (refusedAsTooLarge(announced, error))
        return {};
    const QSize target = shape.decodedSize(announced);
    if (announced.isValid() && !shape.natural() && target.isValid()) {
        if (shape.fit == BoxFit::Cover && shape.pixels.height() > 0) {
            // The middle part of the source that has the box's proportions.
            const double scale = std::max(double(target.width()) / announced.width(),
                                          double(target.height()) / announced.height());
            const QSize part(
                std::clamp(int(std::lround(target.width() / scale)), 1, announced.width()),
                std::clamp(int(std::lround(target.height() / scale)), 1, announced.height()));
            reader.setClipRect(QRect(QPoint((announced.width() - part.width()) / 2,
                                            (announced.height() - part.height()) / 2),
                                     part));
        }
        if (target != announced)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (source && !announced.isValid())
        *source = image.size();
    image = image.convertToFormat(image.hasAlphaChannel() || shape.radius > 0
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB32);
    if (shape.radius > 0) {
        QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(image);
        p.drawRoundedRect(QRectF(rounded.rect()), shape.radius, shape.radius);
        p.end();
        image = std::move(rounded);
    }
    image.setDevicePixelRatio(shape.natural() ? 1.0 : shape.ratio);
    return image;
}

QByteArray ImageRequestAsync::formatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    return {};
}

void ImageRequestAsync::prepareReader(QImageReader& reader, QIODevice* device,
                                      const QByteArray& bytes) {
    const QByteArray format = formatOf(bytes);
    reader.setDevice(device);
    reader.setFormat(format);
    // Even told the format, a reader that may find it for itself asks every plug-in in turn
    // whether it reads that format.
    reader.setAutoDetectImageFormat(format.isEmpty());
}

QString ImageRequestAsync::boxKey(const QString& url) {
    return EncDecrypt::md5(url);
}

ImageRequestAsync::Limits ImageRequestAsync::limits() {
    return {g_timeoutMs.load(), g_idleTimeoutMs.load(), g_maxBodyBytes.load()};
}

void ImageRequestAsync::setLimits(const Limits& limits) {
    g_timeoutMs = limits.timeoutMs;
    g_idleTimeoutMs = limits.idleTimeoutMs;
    g_maxBodyBytes = limits.maxBodyBytes;
}

void ImageRequestAsync::runOnWorker(std::function<void()> job) {
    // The workers are being stopped: the job is dropped, as those still queued are.
    if (closing())
        return;
    jobPool()->start([job = std::move(job)] {
        lowerWorkerPriority();
        job();
    });
}

void ImageRequestAsync::setPool(QThreadPool* pool) {
    g_pool = pool;
}

QThreadPool* ImageRequestAsync::pool() {
    return jobPool();
}

ImageRequestAsync::Counters ImageRequestAsync::counters() {
    return {g_downloads.load(), g_decodes.load(), g_boxHits.load(), g_boxWrites.load()};
}

void ImageRequestAsync::resetCounters() {
    g_downloads = 0;
    g_decodes = 0;
    g_boxHits = 0;
    g_boxWrites = 0;
}
