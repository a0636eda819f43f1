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
#include <QEventLoop>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcImages, "vexa.frame.images")

namespace {

constexpr int kExitWatchMs = 50;
std::atomic<int> g_timeoutMs{ImageRequestAsync::Limits().timeoutMs};
std::atomic<int> g_idleTimeoutMs{ImageRequestAsync::Limits().idleTimeoutMs};
std::atomic<qint64> g_maxBodyBytes{ImageRequestAsync::Limits().maxBodyBytes};
QThreadPool* g_pool = nullptr;

std::atomic<int> g_downloads{0};
std::atomic<int> g_decodes{0};
std::atomic<int> g_boxHits{0};
std::atomic<int> g_boxWrites{0};

// The HTTP client of the worker that runs the job: made at its first job, kept for the run, and
// deleted as the worker's thread finishes, while the thread can still delete what it leaves for
// later (after that, thread-local values go without an event loop, and the client's parts with
// them would be left over).
QNetworkAccessManager& workerClient() {
    thread_local QNetworkAccessManager* client = nullptr;
    if (!client) {
        client = new QNetworkAccessManager;
        QObject::connect(QThread::currentThread(), &QThread::finished,
                         [] { delete std::exchange(client, nullptr); });
    }
    return *client;
}

QString forLog(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

// Painting is fastest from these two formats, and the conversion belongs off the interface
// thread like the decoding itself. A picture whose header announces more pixels than
// `ImageRequestAsync::kMaxPixels` is refused before anything is decoded: a few kilobytes of
// compressed file could otherwise ask for gigabytes.
QImage decode(const QByteArray& bytes, QString* error = nullptr) {
    ++g_decodes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize announced = reader.size();
    if (announced.isValid() &&
        qint64(announced.width()) * announced.height() > ImageRequestAsync::kMaxPixels) {
        if (error)
            *error = QStringLiteral("picture too large, %1 x %2")
                         .arg(announced.width())
                         .arg(announced.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// True once the workers are being stopped (as the application object goes away): downloads under
// way end at once, so that nothing waits for a slow host at exit, and no new job starts.
bool closing() {
    return WorkerPool::closing();
}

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
            [url] {
                ImageRequestAsync::Result result = ImageRequestAsync::isolatedImage(url);
                if (result.ok())
                    result.image = decode(result.bytes, &result.error);
                if (!result.ok())
                    result.bytes.clear();
                return result;
            },
            [wantImage, guard, hadContext, key, done](const ImageRequestAsync::Result& fetched) {
                ImageRequestAsync::Result result = fetched;
                // The box open now gets the picture (none when it has been closed meanwhile).
                const KvBox* box = AppGlobal::imageCacheBox;
                const bool store = result.ok() && !result.image.isNull() && box;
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
            if (!wantImage) {
                finish(guard, hadContext, done, hit);
                return;
            }
            if (guard.isNull() && hadContext)
                return;
            onWorker(
                [hit] {
                    ImageRequestAsync::Result decoded = hit;
                    decoded.image = decode(hit.bytes, &decoded.error);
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
    ++g_downloads;
    QNetworkReply* reply = workerClient().get(req);
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    bool badRedirect = false;

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer exitWatch;
    exitWatch.setInterval(kExitWatchMs);
    QObject::connect(&exitWatch, &QTimer::timeout, reply, [&] {
        if (closing())
            reply->abort();
    });
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& next) {
        // Redirects stay on web addresses and never step down from https to http.
        if (HttpClient::isWebUrl(next) &&
            !(address.scheme() == u"https" && next.scheme() == u"http")) {
            emit reply->redirectAllowed();
        } else {
            badRedirect = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBody) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (tooLarge)
            return;
        body += reply->readAll();
        if (body.size() > maxBody) {
            tooLarge = true;
            body.clear();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(g_timeoutMs.load());
    exitWatch.start();
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!tooLarge && reply->isOpen())
        body += reply->readAll();
    const QString errorText = reply->errorString();
    const QNetworkReply::NetworkError error = reply->error();
    delete reply;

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
