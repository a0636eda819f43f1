#include "net/http_client.h"

#include "net/cancel_token.h"
#include "net/tls_settings.h"

#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcNet, "vexa.net")

namespace {

// Errors that Qt derives from an HTTP status are not transport failures: the status decides.
bool isTransportError(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError)
        return false;
    if (error < QNetworkReply::ContentAccessDenied)
        return true; // connection, TLS, time-out, cancel, proxy, redirect errors
    return error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// Addresses may carry a pre-signed query; logs keep only where a request went.
QString forLog(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

struct TransferState {
    bool timedOut = false;
    bool cancelled = false;
    bool sinkFailed = false;
    bool finished = false;
};

} // namespace

bool HttpClient::Reply::isJson() const {
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json";
}

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_manager(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() = default;

void HttpClient::closeConnections() {
    m_manager->clearConnectionCache();
}

bool HttpClient::isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

void HttpClient::send(Request request, QObject* context, Done done) {
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard = hasContext ? context : this;
    QPointer<CancelToken> token = request.cancelToken;
    auto finish = [guard, token, done](std::optional<Reply> reply) {
        if (guard.isNull())
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, token, done, reply = std::move(reply)]() mutable {
                // A cancel that comes after the answer but before its delivery still wins.
                if (token && token->isCancelled())
                    reply.reset();
                if (!guard.isNull() && done)
                    done(std::move(reply));
            },
            Qt::QueuedConnection);
    };

    if (!isWebUrl(request.url) || (request.cancelToken && request.cancelToken->isCancelled())) {
        qCDebug(lcNet) << "not sent:" << forLog(request.url);
        delete request.form;
        delete request.device;
        finish(std::nullopt);
        return;
    }

    QNetworkRequest req(request.url);
    TlsSettings::apply(req);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (request.form) {
        reply = m_manager->sendCustomRequest(req, request.verb, request.form);
        request.form->setParent(reply);
    } else if (request.device) {
        reply = m_manager->sendCustomRequest(req, request.verb, request.device);
        request.device->setParent(reply);
    } else if (request.verb == "GET" && request.body.isEmpty()) {
        reply = m_manager->get(req);
    } else {
        reply = m_manager->sendCustomRequest(req, request.verb, request.body);
    }

    auto state = std::make_shared<TransferState>();
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    timer->start(m_options.connectTimeoutMs);

    // Once connected, the limit becomes one of silence: every sign of traffic restarts it.
    const int receiveMs = m_options.receiveTimeoutMs;
    auto activity = [timer, state, receiveMs] {
        if (state->finished)
            return;
        timer->start(receiveMs);
    };
    connect(reply, &QNetworkReply::encrypted, timer, activity);
    connect(reply, &QNetworkReply::requestSent, timer, activity);
    connect(reply, &QNetworkReply::metaDataChanged, timer, activity);

    QObject* progressReceiver = hasContext ? context : static_cast<QObject*>(this);
    connect(reply, &QNetworkReply::uploadProgress, timer, [activity](qint64 sent, qint64) {
        if (sent > 0)
            activity();
    });
    connect(reply, &QNetworkReply::downloadProgress, timer,
            [activity](qint64, qint64) { activity(); });
    if (request.onSendProgress) {
        // Qt closes every upload with a (0, 0) report, which would read as a reset.
        connect(reply, &QNetworkReply::uploadProgress, progressReceiver,
                [cb = request.onSendProgress](qint64 sent, qint64 total) {
                    if (sent != 0 || total != 0)
                        cb(sent, total);
                });
    }
    if (request.onReceiveProgress) {
        connect(reply, &QNetworkReply::downloadProgress, progressReceiver,
                [cb = request.onReceiveProgress](qint64 got, qint64 total) {
                    if (got != 0 || total != 0)
                        cb(got, total);
                });
    }

    const Accept accept = m_options.accept;
    auto accepted = [accept](int status) {
        return accept == Accept::Below500 ? status < 500 : status >= 200 && status <= 299;
    };

    if (request.sink) {
        QPointer<QIODevice> sink = request.sink;
        connect(reply, &QNetworkReply::readyRead, reply, [reply, sink, state, accepted] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const QByteArray chunk = reply->readAll();
            if (!status.isValid() || !accepted(status.toInt()) || state->sinkFailed)
                return;
            if (sink.isNull() || sink->write(chunk) != chunk.size()) {
                state->sinkFailed = true;
                reply->abort();
            }
        });
    }

    if (request.cancelToken) {
        connect(request.cancelToken.data(), &CancelToken::cancelled, reply, [reply, state] {
            state->cancelled = true;
            reply->abort();
        });
    }

    const bool keepBody = request.sink == nullptr;
    QPointer<QIODevice> sink = request.sink;
    const QUrl url = request.url;
    connect(reply, &QNetworkReply::finished, reply,
            [reply, timer, state, accepted, keepBody, sink, url, finish] {
                state->finished = true;
                timer->stop();
                reply->deleteLater();
                const QVariant statusAttr =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                const QNetworkReply::NetworkError error = reply->error();
                if (state->timedOut || state->cancelled || state->sinkFailed ||
                    isTransportError(error) || !statusAttr.isValid()) {
                    qCDebug(lcNet) << "failed:" << forLog(url)
                                   << (state->timedOut    ? "time-out"
                                       : state->cancelled ? "cancelled"
                                                          : "transport")
                                   << error;
                    finish(std::nullopt);
                    return;
                }
                const int status = statusAttr.toInt();
                if (!accepted(status)) {
                    qCDebug(lcNet) << "refused status" << status << forLog(url);
                    finish(std::nullopt);
                    return;
                }
                Reply result;
                result.status = status;
                result.contentType = reply->rawHeader("Content-Type");
                if (keepBody) {
                    result.body = reply->readAll();
                } else if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) {
                    if (sink.isNull() || sink->write(rest) != rest.size()) {
                        finish(std::nullopt);
                        return;
                    }
                }
                finish(std::move(result));
            });
}
