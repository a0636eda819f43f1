#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CancelToken;
class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

Q_DECLARE_LOGGING_CATEGORY(lcNet)

/// One HTTP client: a network access manager with a connect limit, a receive limit and a rule
/// for which statuses are replies. Certificates are always verified; only http and https
/// addresses are opened.
class HttpClient : public QObject {
    Q_OBJECT
public:
    /// Which HTTP statuses count as a reply; every other status is a failure.
    enum class Accept { Below500, Success };

    /// The limits and the status rule of a client.
    struct Options {
        /// Longest wait for the connection (TCP and TLS) before the request is abandoned, counted
        /// from the moment the connection is opened for it.
        int connectTimeoutMs = 60000;
        /// Longest silence once connected (nothing sent, nothing received) before it is abandoned;
        /// it also bounds the wait for a free connection to the host.
        int receiveTimeoutMs = 300000;
        Accept accept = Accept::Success;
        /// Largest body kept or written to a sink; a larger one (announced or as it arrives) ends
        /// the transfer as a failure. Negative: no bound.
        qint64 maxBodyBytes = -1;
    };

    /// A reply that passed the status rule.
    struct Reply {
        int status = 0;
        QByteArray body;
        /// The Content-Type header as it came.
        QByteArray contentType;
        /// True when the body is labelled "application/json" (parameters aside).
        bool isJson() const;
        /// For a request that decodes aside, until `decode`: how the body is still encoded
        /// ("gzip", "deflate"; empty when it is as sent), and the body itself in the pieces it
        /// came in (`body` stays empty).
        QByteArray contentEncoding;
        QList<QByteArray> pieces;
    };

    using Done = std::function<void(std::optional<Reply> reply)>;
    /// (bytes done, bytes in all); the total is -1 when unknown.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    /// What to send. At most one of `body`, `device` and `form` is used, in that order of
    /// preference: `form`, then `device`, then `body`.
    struct Request {
        QByteArray verb = "GET";
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        /// Streamed as the body; the transfer takes ownership.
        QIODevice* device = nullptr;
        /// Sent as a multipart body; the transfer takes ownership.
        QHttpMultiPart* form = nullptr;
        /// Redirects are followed only when set, and never from https to http.
        bool followRedirects = false;
        Progress onSendProgress;
        Progress onReceiveProgress;
        /// When set, an accepted body is written here as it arrives instead of being kept.
        QIODevice* sink = nullptr;
        /// When set, cancelling it ends the transfer with a failure.
        QPointer<CancelToken> cancelToken;
        /// When set, the bound of this request's body in place of the client's.
        std::optional<qint64> maxBodyBytes;
        /// When set, a kept body is asked for compressed (gzip) and handed over as it came, in
        /// its pieces, for the caller to `decode` off this thread: the toolkit would otherwise
        /// decompress it, and this client gather it, on the thread of the client, the interface
        /// thread of the program's API calls. The body bound then holds for the bytes that came,
        /// and `decode` holds the decoded ones to it.
        bool decodeAside = false;
    };

    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;

    /// Starts `request`. `done` runs once, later, on this thread; never after `context` is
    /// destroyed (a null context means "as long as this client lives").
    void send(Request request, QObject* context, Done done);

    /// Closes the idle connections kept for reuse.
    void closeConnections();

    /// The client's options.
    const Options& options() const { return m_options; }

    /// True for an http or https address with a host.
    static bool isWebUrl(const QUrl& url);

    /// Makes the body of a reply that was asked to decode aside: its pieces joined and decoded,
    /// in place, to at most `maxBytes`; any thread. False for an encoding it does not know, a
    /// damaged body or one that would decode past the bound.
    static bool decode(Reply& reply, qint64 maxBytes);

    /// The most requests the client runs at once against one host (scheme, host and port); the
    /// others wait their turn, their limits not yet running.
    static constexpr int kConnectionsPerHost = 6;

private:
    using Finish = std::function<void(std::optional<Reply>)>;
    struct Job {
        Request request;
        QString host;
        bool hasContext = false;
        QPointer<QObject> context;
        Finish finish;
        bool dispatched = false;
    };

    static QString hostKey(const QUrl& url);
    // Sends a request whose turn has come, with its limits, progress, bound and sink.
    void dispatch(std::shared_ptr<Job> job);
    QNetworkReply* start(const QNetworkRequest& req, Request& request);
    void release(const QString& host);
    static void drop(Job& job);

    Options m_options;
    QNetworkAccessManager* m_manager = nullptr;
    std::map<QString, int> m_inFlight;
    std::map<QString, std::deque<std::shared_ptr<Job>>> m_waiting;
};
