#pragma once

#include "model/json.h"
#include "net/http_client.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CancelToken;
class HttpClient;

/// A file the user picked: its name (with extension) and its path on disk.
struct PickedFile {
    QString name;
    QString path;
};

/// The one way the program speaks the server's JSON interface, and the carrier of uploads and the
/// update download.
class NetworkHttp {
public:
    /// A reply body after the response interceptor (deciphered envelope), or nullopt on any
    /// failure: no connection, a time-out, a status of 500 or more, a body that is not JSON or
    /// larger than `kMaxReplyBytes`.
    using ReplyCallback = std::function<void(std::optional<Json> body)>;

    /// Posts `data` (a map of the call's own keys, or null) to the current line followed by
    /// `path`. `done` runs on the interface thread, and never after `context` is destroyed.
    static void post(const QString& path, const Json& data, QObject* context, ReplyCallback done);

    /// What becomes of a read reply on the interface thread; `callerAlive` is false once the
    /// context has been destroyed, when only the store and global writers may run.
    using Delivery = std::function<void(bool callerAlive)>;
    /// Turns the reply body (as `post` would hand it over) into its delivery; runs on a worker,
    /// so it may only convert, never touch the program's state.
    using Reader = std::function<Delivery(std::optional<Json> body)>;
    /// Like `post`, with the conversion done on a worker by `read`. Deliveries of one context run
    /// in the order its replies completed, and even after the context is gone.
    static void postRead(const QString& path, const Json& data, QObject* context, Reader read);

    /// The token of the settings box, "" when absent or when no box is open; nullopt when the box
    /// holds a value of another kind.
    static std::optional<QString> _getToken();

    /// The parameters' JSON text of a request: the identity map, "token" (read from the settings
    /// box, copied into the in-memory token when not empty), then the entries of `data`. Nullopt
    /// when the token is not a text, `data` is neither null nor a map, or JSON cannot express it
    /// (a number that is not finite included).
    static std::optional<QByteArray> requestParams(const Json& data);

    /// (bytes done, bytes in all); the total is -1 when unknown.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    /// A JSON value parsed from a reply's bytes, or nullopt on any failure.
    using JsonCallback = std::function<void(std::optional<Json> reply)>;

    /// Uploads a picture to the picture upload server; the reply's JSON ("code" 1 and the stored
    /// path in "msg" on success).
    static void xfileUploadImage(const PickedFile& file, QObject* context, JsonCallback done);
    /// Uploads a video to the video upload server, reporting progress as the body goes out; the
    /// reply's JSON.
    static void xfileUploadMp4(const PickedFile& file, Progress onSendProgress, QObject* context,
                               JsonCallback done);
    /// PUTs a video's raw bytes to a pre-signed address; the reply's status (200 to 299), or
    /// nullopt on any failure, cancellation included. `name` is for the caller only.
    static void r2fileUploadMp4(const QString& url, const QString& name, CancelToken* cancelToken,
                                const PickedFile& file, Progress onSendProgress, QObject* context,
                                std::function<void(std::optional<int> status)> done);
    /// GETs `url` into the file `savePath` (written completely or not at all); `done` says
    /// whether it worked.
    static void download(const QString& url, const QString& savePath, Progress onReceiveProgress,
                         QObject* context, std::function<void(bool ok)> done);

    /// Shows the token-invalid dialog over `context`; `confirm` runs the confirm steps.
    using TokenInvalidDialog = std::function<void(QObject* context, std::function<void()> confirm)>;
    /// Sets how the token-invalid dialog is shown; the program wires it before its first request.
    static void setTokenInvalidDialog(TokenInvalidDialog dialog);
    /// The token-invalid dialog's confirm: forget the token, ask for the (guest) user, then fire
    /// "logout".
    static void confirmTokenInvalid();

    /// Asks the server for the current user and stores it; `completed` runs when the call has
    /// ended, whatever its result.
    using UserInfoCall = std::function<void(QObject* context, std::function<void()> completed)>;
    /// Sets the user request of the confirm steps (the user-info call, which `wireApiHooks`
    /// puts here before the program's first request).
    static void setUserInfoCall(UserInfoCall call);

    /// The largest API reply body read.
    static constexpr qint64 kMaxReplyBytes = qint64(32) << 20;

    /// The message of a reply that tells the token is no longer valid.
    static const QString kTokenInvalidMsg;

    /// The API client, created at first use and kept for the run.
    static HttpClient& _apiDio();
    /// The upload client, created at first use and kept for the run.
    static HttpClient& _uploadDio();
    /// Sends an upload form over the upload client; its reply, at most `kMaxReplyBytes`, is read
    /// as JSON on a worker and handed to `done` on the interface thread (nullopt for a failure or
    /// anything but JSON), never after `context` is gone.
    static void sendUploadForm(HttpClient::Request request, QObject* context, JsonCallback done);
};
