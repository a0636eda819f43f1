#include "net/http_client.h"

#include "net/cancel_token.h"
#include "net/tls_settings.h"

#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

#include <zlib.h>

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

QByteArray contentEncoding(QNetworkReply* reply) {
    QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return encoding == "identity" ? QByteArray() : encoding;
}

// A connection that closes early can end a reply without an error: the body then falls short of
// the length the server announced. A body that Qt decompressed has a length of its own; one
// decoded aside is still the bytes that were announced.
bool isShortOfItsLength(QNetworkReply* reply, qint64 received, bool decodedAside) {
    if (!decodedAside && !contentEncoding(reply).isEmpty())
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && received < length.toLongLong();
}

struct TransferState {
    bool timedOut = false;
    bool cancelled = false;
    bool sinkFailed = false;
    bool tooLarge = false;
    bool finished = false;
    qint64 bodyBytes = 0;
    /// The body read so far, when it is read as it arrives: in one block, or in the pieces it
    /// came in when it is decoded aside.
    QByteArray body;
    QList<QByteArray> pieces;
    qint64 pieceBytes = 0;
};

constexpr qint64 kReadAhead = 1 << 20;

// Appends what `reply` holds to `body`, read straight into it: no copy of the chunk on the way,
// which for a large reply would be another megabyte taken and given back on the interface thread.
void readInto(QNetworkReply* reply, QByteArray& body) {
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype at = body.size();
    body.resize(at + available);
    const qint64 got = reply->read(body.data() + at, available);
    body.resize(at + std::max<qint64>(got, 0));
}

// Takes what `reply` holds as the pieces it came in: the toolkit hands a piece over without a
// copy when it holds just that one, and the joining is left to the reader.
void takePieces(QNetworkReply* reply, TransferState& state) {
    while (reply->bytesAvailable() > 0) {
        QByteArray piece = reply->read(reply->bytesAvailable());
        if (piece.isEmpty())
            return;
        state.pieceBytes += piece.size();
        state.pieces.append(std::move(piece));
    }
}

qint64 keptBytes(const TransferState& state) {
    return state.body.size() + state.pieceBytes;
}

bool accepts(HttpClient::Accept accept, int status) {
    return accept == HttpClient::Accept::Below500 ? status < 500 : status >= 200 && status <= 299;
}

// What Qt is asked to do with a request beyond sending it.
QNetworkRequest networkRequest(const HttpClient::Request& request) {
    QNetworkRequest req(request.url);
    TlsSettings::apply(req);
    // A redirect is followed only where the caller asks for it, and never from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    // Every call carries its own token and signature: nothing is kept in cookies between calls.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Every call is signed afresh and pictures keep a box of their own: nothing is served from
    // or stored in Qt's cache.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    // Asked for by the client itself, the encoding is left to it: the toolkit decompresses only
    // what it asked for.
    if (request.decodeAside && request.sink == nullptr && !req.hasRawHeader("Accept-Encoding"))
        req.setRawHeader("Accept-Encoding", "gzip");
    return req;
}

// The time limits of one transfer. The manager runs a few connections per host and queues the
// rest: a queued request is bound by the receive limit, and the connect limit runs from when a
// connection is opened for it. Once connected, the limit becomes one of silence: every sign of
// traffic starts it again.
QTimer* limitTime(QNetworkReply* reply, const std::shared_ptr<TransferState>& state, int connectMs,
                  int receiveMs) {
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    timer->start(receiveMs);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer,
                     [timer, state, connectMs] {
                         if (!state->finished)
                             timer->start(connectMs);
                     });
    auto activity = [timer, state, receiveMs] {
        if (!state->finished)
            timer->start(receiveMs);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, timer, activity);
    QObject::connect(reply, &QNetworkReply::requestSent, timer, activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, activity);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, [activity](qint64 sent, qint64) {
        if (sent > 0)
            activity();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer,
                     [activity](qint64, qint64) { activity(); });
    return timer;
}

void reportProgress(QNetworkReply* reply, const HttpClient::Request& request, QObject* receiver) {
    // Qt closes every transfer with a (0, 0) report, which would read as a reset.
    if (request.onSendProgress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, receiver,
                         [cb = request.onSendProgress](qint64 sent, qint64 total) {
                             if (sent != 0 || total != 0)
                                 cb(sent, total);
                         });
    }
    if (request.onReceiveProgress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, receiver,
                         [cb = request.onReceiveProgress](qint64 got, qint64 total) {
                             if (got != 0 || total != 0)
                                 cb(got, total);
                         });
    }
}

// A body past the bound is refused as soon as its length is announced or its bytes pass it, so
// that it is never held whole. A kept body is then read as it arrives, to count it.
void boundBody(QNetworkReply* reply, const std::shared_ptr<TransferState>& state, qint64 maxBody,
               bool keepsBody, bool inPieces) {
    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply,
        [reply, state, maxBody, keepsBody, inPieces] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!length.isValid() || state->tooLarge)
                return;
            if (length.toLongLong() > maxBody) {
                state->tooLarge = true;
                reply->abort();
            } else if (keepsBody && !inPieces && length.toLongLong() > state->body.capacity()) {
                // Taken once, rather than moved to ever larger blocks as it comes.
                state->body.reserve(qsizetype(length.toLongLong()));
            }
        });
    // The manager's own thread reads ahead of this one only this far, so that a refused body is
    // not taken in while the refusal is on its way.
    reply->setReadBufferSize(kReadAhead);
    if (!keepsBody)
        return;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBody, inPieces] {
        if (state->tooLarge)
            return;
        if (inPieces)
            takePieces(reply, *state);
        else
            readInto(reply, state->body);
        if (keptBytes(*state) > maxBody) {
            state->tooLarge = true;
            state->body.clear();
            state->pieces.clear();
            reply->abort();
        }
    });
}

// Writes an accepted body to `sink` as it arrives; a refused status writes nothing, so that an
// error page never lands in a file.
void writeToSink(QNetworkReply* reply, QIODevice* target,
                 const std::shared_ptr<TransferState>& state, HttpClient::Accept accept,
                 qint64 maxBody) {
    QPointer<QIODevice> sink = target;
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [reply, sink, state, accept, maxBody] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const QByteArray chunk = reply->readAll();
            if (!status.isValid() || !accepts(accept, status.toInt()) || state->sinkFailed ||
                state->tooLarge)
                return;
            state->bodyBytes += chunk.size();
            if (maxBody >= 0 && state->bodyBytes > maxBody) {
                state->tooLarge = true;
                reply->abort();
                return;
            }
            if (sink.isNull() || sink->write(chunk) != chunk.size()) {
                state->sinkFailed = true;
                reply->abort();
            }
        });
}

// What decides a finished transfer, taken from the request when it started.
struct Ending {
    HttpClient::Accept accept;
    bool keepBody;
    QPointer<QIODevice> sink;
    QUrl url;
    qint64 maxBody;
    bool decodeAside;
};

// The answer of a finished transfer, or none when it failed on the way, was refused by its
// status, or came out longer than its bound or shorter than its announced length.
std::optional<HttpClient::Reply> outcome(QNetworkReply* reply, TransferState& state,
                                         const Ending& ending) {
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (state.timedOut || state.cancelled || state.sinkFailed || state.tooLarge ||
        isTransportError(error) || !statusAttr.isValid()) {
        qCDebug(lcNet) << "failed:" << forLog(ending.url)
                       << (state.timedOut    ? "time-out"
                           : state.cancelled ? "cancelled"
                           : state.tooLarge  ? "body too large"
                                             : "transport")
                       << error;
        return std::nullopt;
    }
    const int status = statusAttr.toInt();
    if (!accepts(ending.accept, status)) {
        qCDebug(lcNet) << "refused status" << status << forLog(ending.url);
        return std::nullopt;
    }
    HttpClient::Reply result;
    result.status = status;
    result.contentType = reply->rawHeader("Content-Type");
    if (ending.keepBody && ending.decodeAside) {
        takePieces(reply, state);
        result.pieces = std::move(state.pieces);
        state.bodyBytes = state.pieceBytes;
    } else if (ending.keepBody) {
        result.body = std::move(state.body);
        readInto(reply, result.body);
        state.bodyBytes = result.body.size();
    } else if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) {
        state.bodyBytes += rest.size();
        if (ending.sink.isNull() || ending.sink->write(rest) != rest.size())
            return std::nullopt;
    }
    if (ending.maxBody >= 0 && state.bodyBytes > ending.maxBody) {
        qCDebug(lcNet) << "failed:" << forLog(ending.url) << "body too large";
        return std::nullopt;
    }
    if (ending.decodeAside)
        result.contentEncoding = contentEncoding(reply);
    if (isShortOfItsLength(reply, state.bodyBytes, ending.decodeAside)) {
        qCDebug(lcNet) << "failed:" << forLog(ending.url) << "body cut off";
        return std::nullopt;
    }
    return result;
}

} // namespace

namespace {

// Inflates `pieces` (gzip or zlib wrapped, or raw with `windowBits` -15) into `out`, to at most
// `maxBytes`. Z_DATA_ERROR when the very first bytes are not of that wrapper.
int inflatePieces(const QList<QByteArray>& pieces, int windowBits, qint64 maxBytes,
                  QByteArray& out) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return Z_MEM_ERROR;
    qint64 in = 0;
    for (const QByteArray& piece : pieces)
        in += piece.size();
    out.clear();
    // One byte of room past the bound: a body of exactly `maxBytes` still reads to the end of its
    // stream (its last block's end and the trailer), which inflate cannot reach with no room.
    out.reserve(qsizetype(std::min<qint64>(maxBytes + 1, in * 4 + 64)));
    int rc = Z_OK;
    // One call of inflate into the room left in `out`, grown first when it is full; false once
    // `out` is full at the bound.
    auto step = [&](int flush) {
        if (out.size() == out.capacity()) {
            if (out.size() > maxBytes)
                return false;
            out.reserve(
                qsizetype(std::min<qint64>(maxBytes + 1, qint64(out.capacity()) * 2 + 4096)));
        }
        const qsizetype at = out.size();
        out.resize(out.capacity());
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        stream.avail_out = uInt(out.size() - at);
        const uInt room = stream.avail_out;
        rc = inflate(&stream, flush);
        out.resize(out.size() - qsizetype(stream.avail_out));
        if (rc == Z_BUF_ERROR && stream.avail_out != room)
            rc = Z_OK; // the room was filled: more to come
        return true;
    };
    qsizetype i = 0;
    for (; i < pieces.size() && rc == Z_OK; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces.at(i).constData()));
        stream.avail_in = uInt(pieces.at(i).size());
        while (rc == Z_OK && stream.avail_in > 0) {
            if (!step(Z_NO_FLUSH))
                rc = Z_BUF_ERROR;
        }
    }
    // Bytes after the end of the stream are a damaged body too.
    bool trailing = stream.avail_in > 0;
    for (; i < pieces.size(); ++i)
        trailing = trailing || !pieces.at(i).isEmpty();
    // All the input is in: what is left of the output still comes out.
    while (rc == Z_OK && step(Z_FINISH)) {
    }
    const bool whole = rc == Z_STREAM_END && !trailing && out.size() <= maxBytes;
    const bool notThisWrapper = rc == Z_DATA_ERROR && stream.total_out == 0;
    inflateEnd(&stream);
    if (whole)
        return Z_STREAM_END;
    return notThisWrapper ? Z_DATA_ERROR : Z_BUF_ERROR;
}

} // namespace

bool HttpClient::decode(Reply& reply, qint64 maxBytes) {
    const QByteArray encoding = std::exchange(reply.contentEncoding, QByteArray());
    const QList<QByteArray> pieces = std::exchange(reply.pieces, {});
    if (encoding.isEmpty()) {
        qint64 size = reply.body.size();
        for (const QByteArray& piece : pieces)
            size += piece.size();
        if (size > maxBytes)
            return false;
        if (pieces.size() == 1 && reply.body.isEmpty()) {
            reply.body = pieces.front();
        } else {
            reply.body.reserve(qsizetype(size));
            for (const QByteArray& piece : pieces)
                reply.body.append(piece);
        }
        return true;
    }
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate")
        return false;
    QByteArray out;
    // A gzip or a zlib wrapper, told apart by the first bytes; a "deflate" body without its zlib
    // wrapper, as some servers send it, is read raw.
    int rc = inflatePieces(pieces, 15 + 32, maxBytes, out);
    if (rc == Z_DATA_ERROR && encoding == "deflate")
        rc = inflatePieces(pieces, -15, maxBytes, out);
    if (rc != Z_STREAM_END)
        return false;
    reply.body = std::move(out);
    return true;
}

bool HttpClient::Reply::isJson() const {
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json";
}

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_manager(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() {
    // Requests still waiting for their turn end with the client, unanswered.
    for (auto& [host, queue] : m_waiting) {
        for (const std::shared_ptr<Job>& job : queue) {
            delete job->request.form;
            delete job->request.device;
        }
    }
}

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
    Finish finish = [guard, token, done](std::optional<Reply> reply) {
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

    auto job = std::make_shared<Job>();
    job->host = hostKey(request.url);
    job->hasContext = hasContext;
    job->context = guard;
    job->finish = std::move(finish);
    job->request = std::move(request);
    // The manager opens a few connections per host and queues the rest, where the connect limit
    // would run out while the request waits its turn; so the turn is taken here, and a request
    // reaches the manager only when a connection is free for it.
    if (m_inFlight[job->host] < kConnectionsPerHost) {
        dispatch(std::move(job));
        return;
    }
    if (job->request.cancelToken) {
        connect(job->request.cancelToken.data(), &CancelToken::cancelled, this,
                [this, weak = std::weak_ptr<Job>(job)] {
                    const std::shared_ptr<Job> waiting = weak.lock();
                    if (!waiting || waiting->dispatched)
                        return;
                    auto& queue = m_waiting[waiting->host];
                    std::erase(queue, waiting);
                    drop(*waiting);
                });
    }
    m_waiting[job->host].push_back(std::move(job));
}

QString HttpClient::hostKey(const QUrl& url) {
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    return url.scheme() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}

void HttpClient::drop(Job& job) {
    delete job.request.form;
    delete job.request.device;
    job.request.form = nullptr;
    job.request.device = nullptr;
    job.finish(std::nullopt);
}

void HttpClient::release(const QString& host) {
    if (--m_inFlight[host] <= 0)
        m_inFlight.erase(host);
    auto it = m_waiting.find(host);
    while (it != m_waiting.end() && !it->second.empty() && m_inFlight[host] < kConnectionsPerHost) {
        std::shared_ptr<Job> next = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty())
            m_waiting.erase(it);
        const bool cancelled =
            next->request.cancelToken && next->request.cancelToken->isCancelled();
        if (cancelled || (next->hasContext && next->context.isNull()))
            drop(*next);
        else
            dispatch(std::move(next));
        it = m_waiting.find(host);
    }
    if (m_inFlight[host] <= 0)
        m_inFlight.erase(host);
}

QNetworkReply* HttpClient::start(const QNetworkRequest& req, Request& request) {
    // The body goes with the transfer, which owns it from here on.
    if (request.form) {
        QNetworkReply* reply = m_manager->sendCustomRequest(req, request.verb, request.form);
        request.form->setParent(reply);
        return reply;
    }
    if (request.device) {
        QNetworkReply* reply = m_manager->sendCustomRequest(req, request.verb, request.device);
        request.device->setParent(reply);
        return reply;
    }
    if (request.verb == "GET" && request.body.isEmpty())
        return m_manager->get(req);
    return m_manager->sendCustomRequest(req, request.verb, request.body);
}

void HttpClient::dispatch(std::shared_ptr<Job> job) {
    job->dispatched = true;
    ++m_inFlight[job->host];
    Request& request = job->request;
    QNetworkReply* reply = start(networkRequest(request), request);
    auto state = std::make_shared<TransferState>();
    QTimer* timer = limitTime(reply, state, m_options.connectTimeoutMs, m_options.receiveTimeoutMs);
    // Progress goes to whoever asked, and stops with them; without a context, with the client.
    QObject* receiver = job->hasContext ? job->context.data() : static_cast<QObject*>(this);
    reportProgress(reply, request, receiver);
    const qint64 maxBody = request.maxBodyBytes.value_or(m_options.maxBodyBytes);
    const Accept accept = m_options.accept;
    const bool keepBody = request.sink == nullptr;
    const bool decodeAside = keepBody && request.decodeAside;
    if (maxBody >= 0)
        boundBody(reply, state, maxBody, keepBody, decodeAside);
    if (request.sink)
        writeToSink(reply, request.sink, state, accept, maxBody);
    if (request.cancelToken) {
        connect(request.cancelToken.data(), &CancelToken::cancelled, reply, [reply, state] {
            state->cancelled = true;
            reply->abort();
        });
    }

    const QString host = job->host;
    const Finish finish = job->finish;
    const Ending ending{accept, keepBody, request.sink, request.url, maxBody, decodeAside};
    connect(reply, &QNetworkReply::finished, reply,
            [this, host, reply, timer, state, ending, finish] {
                state->finished = true;
                timer->stop();
                reply->deleteLater();
                // The connection is free for the next request of the host before this answer is
                // read.
                release(host);
                finish(outcome(reply, *state, ending));
            });
}
