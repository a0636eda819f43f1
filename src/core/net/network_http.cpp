/*
 * Sends calls to the server's JSON interface and carries uploads and downloads. For a call, the
 * caller's map is merged with the identity values and the token, enciphered, and posted to
 * `AppGlobal::currentLine`. The reply is deciphered and converted on a `ReplyPool` worker, and its
 * result then runs on the interface thread. Uploads and downloads use a second client that accepts
 * fewer statuses. A reply saying that the token is invalid leads to a dialog, whose confirm step
 * clears the stored token. Both the dialog and the user request behind that step are hooks that
 * must be set beforehand.
 */
#include "net/network_http.h"

#include "build_settings.h"
#include "global/app_global.h"
#include "global/reply_pool.h"
#include "global/unwired_hook.h"
#include "model/json_text.h"
#include "net/cancel_token.h"
#include "net/enc_decrypt.h"
#include "net/http_client.h"
#include "net/line_selection.h"
#include "net/upload_form.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"

#include <QDateTime>
#include <QFile>
#include <QHttpMultiPart>
#include <QPointer>
#include <QSaveFile>

#include <cmath>

// Compared as a whole with a reply's "msg", so the server's wording and this text must match
// exactly for the dialog to appear.
const QString NetworkHttp::kTokenInvalidMsg = QStringLiteral("token无效");

namespace {

constexpr auto kFormContentType = "application/x-www-form-urlencoded;charset=utf-8";

// Being local to the function, the hook is built at first use, so it can be set whatever the order
// in which other statics are initialised.
NetworkHttp::TokenInvalidDialog& tokenInvalidDialog() {
    static NetworkHttp::TokenInvalidDialog dialog;
    return dialog;
}

NetworkHttp::UserInfoCall& userInfoCall() {
    static NetworkHttp::UserInfoCall call;
    return call;
}

// Failures found before anything is sent still reach the caller later, like any other result.
template <class Fn> void later(QObject* context, Fn fn) {
    // Without a context the API client stands in as receiver. It is not deleted during the run, so
    // the queued call still arrives.
    QPointer<QObject> guard = context ? context : &NetworkHttp::_apiDio();
    QMetaObject::invokeMethod(
        guard.data(),
        [guard, fn = std::move(fn)]() mutable {
            if (!guard.isNull())
                fn();
        },
        Qt::QueuedConnection);
}

// True when every number in `value` is finite: JSON has no text for the others.
bool allFinite(const Json& value) {
    // Needed because the JSON library writes NaN and infinity as null without raising an error,
    // which would send a changed value unnoticed. Containers are searched to their full depth:
    // {"a": [1, NaN]} is refused.
    switch (value.type()) {
    case Json::value_t::number_float:
        return std::isfinite(value.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
        for (const auto& item : value)
            if (!allFinite(item))
                return false;
        return true;
    default:
        return true;
    }
}

// The deciphered envelope of an API reply, or nullopt; runs on a worker.
// On a reply worker: the body is decoded here rather than on the interface thread.
std::optional<Json> readEnvelope(std::optional<HttpClient::Reply>& reply) {
    // The request was sent with `decodeAside`, so decoding is left to this call. The tests run in
    // order, and a missing reply ends the chain before it is dereferenced.
    if (!reply || !HttpClient::decode(*reply, NetworkHttp::kMaxReplyBytes) || !reply->isJson())
        return std::nullopt;
    const std::optional<Json> body = JsonText::parse(reply->body);
    if (!body)
        return std::nullopt;
    return EncDecrypt::decryptReply(*body);
}

// The type checks come before `get_ref`, which throws when the value is not a string. A reply
// without "msg", or with a number there, counts as not reporting an invalid token.
bool saysTokenInvalid(const std::optional<Json>& envelope) {
    if (!envelope || !envelope->is_object())
        return false;
    const auto it = envelope->find("msg");
    if (it == envelope->end() || !it->is_string())
        return false;
    return QString::fromStdString(it->get_ref<const std::string&>()) ==
           NetworkHttp::kTokenInvalidMsg;
}

QString nowMillis() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// The returned file is open, has no parent and belongs to the caller; null means that it could not
// be opened and nothing is left to delete.
QFile* openForReading(const QString& path) {
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

std::optional<Json> parseJson(const QByteArray& bytes) {
    return JsonText::parse(bytes);
}

// Nothing is forgotten at this point: the token stays in place until the dialog calls the confirm
// function it is given.
void showTokenInvalid() {
    if (AppGlobal::appContext.isNull())
        return;
    if (!tokenInvalidDialog()) {
        failUnwiredHook("token-invalid dialog");
        return;
    }
    tokenInvalidDialog()(AppGlobal::appContext.data(), [] { NetworkHttp::confirmTokenInvalid(); });
}

void uploadForm(const QString& endpoint, QHttpMultiPart* form, NetworkHttp::Progress progress,
                QObject* context, NetworkHttp::JsonCallback done) {
    HttpClient::Request request;
    request.verb = "POST";
    request.url = QUrl(endpoint);
    // Taken from the form itself, because a multipart content type names the boundary that
    // separates that form's parts.
    request.headers = {{"Content-Type", UploadForm::contentType(form)}};
    request.form = form;
    request.onSendProgress = std::move(progress);
    NetworkHttp::sendUploadForm(std::move(request), context, std::move(done));
}

} // namespace

void NetworkHttp::sendUploadForm(HttpClient::Request request, QObject* context, JsonCallback done) {
    // Its reply is a small JSON map, bounded as an API reply is and read on a worker. The
    // transfer keeps the caller as its context (its progress reports end with it), and so does
    // the reading.
    request.maxBodyBytes = kMaxReplyBytes;
    // Kept apart from the guard, since a null guard alone cannot tell "no context was given" from
    // "the context has been destroyed".
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard = context;
    _uploadDio().send(std::move(request), context,
                      [context, hasContext, guard, done](std::optional<HttpClient::Reply> reply) {
                          ReplyPool::run(context,
                                         [reply = std::move(reply), hasContext, guard,
                                          done]() mutable -> ReplyPool::Delivery {
                                             // Upload servers label their JSON in many ways; the
                                             // bytes decide.
                                             std::optional<Json> body =
                                                 reply ? parseJson(reply->body) : std::nullopt;
                                             // Frees the raw bytes once they are parsed, before
                                             // the result waits for its turn on the interface
                                             // thread.
                                             reply.reset();
                                             return [body = std::move(body), hasContext, guard,
                                                     done]() mutable {
                                                 // Tested at delivery rather than on the worker, as
                                                 // the context may be destroyed while the body is
                                                 // being parsed.
                                                 if (done && (!hasContext || !guard.isNull()))
                                                     done(std::move(body));
                                             };
                                         });
                      });
}

// With `Below500` a 404 reply still reaches `readEnvelope` with its body, while a 500 arrives as
// no reply. The client lives in the thread of its first caller, and calls queued to it run there.
HttpClient& NetworkHttp::_apiDio() {
    static HttpClient* client =
        new HttpClient({60000, 300000, HttpClient::Accept::Below500, kMaxReplyBytes}, nullptr);
    return *client;
}

// With `Success` a 404 is a failure here, unlike on the API client. No body limit is passed, so a
// request that needs one sets it, as `sendUploadForm` does.
HttpClient& NetworkHttp::_uploadDio() {
    static HttpClient* client =
        new HttpClient({60000, 300000, HttpClient::Accept::Success}, nullptr);
    return *client;
}

std::optional<QString> NetworkHttp::_getToken() {
    return VexaToken::read(AppGlobal::settingsBox);
}

std::optional<QByteArray> NetworkHttp::requestParams(const Json& data) {
    // An empty token is not a failure: the request then goes out with "token" set to "". Only a
    // missing optional stops it.
    const std::optional<QString> token = _getToken();
    if (!token)
        return std::nullopt;
    if (!data.is_null() && !data.is_object())
        return std::nullopt;
    // An empty token leaves the in-memory one as it was. The copy is made before the number check
    // below, so a call refused for an infinite number has still updated it.
    if (!token->isEmpty())
        AppGlobal::userToken = *token;

    // Later entries replace earlier ones: identity values first, then the token, then the caller's
    // data. A caller passing {"token": "x"} therefore sends "x" instead of the stored token.
    Json map = Json::object();
    for (const auto& [key, value] : AppGlobal::appinfo)
        map[key.toStdString()] = value.toStdString();
    map["token"] = token->toStdString();
    if (data.is_object()) {
        for (const auto& [key, value] : data.items())
            map[key] = value;
    }
    if (!allFinite(map))
        return std::nullopt;
    try {
        // -1 gives a single line without indentation, and false leaves non-ASCII text as UTF-8.
        // The strict handler throws on invalid UTF-8, which the catch turns into a refused call.
        return QByteArray::fromStdString(map.dump(-1, ' ', false, Json::error_handler_t::strict));
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

void NetworkHttp::post(const QString& path, const Json& data, QObject* context,
                       ReplyCallback done) {
    // The reader passes the body on unconverted, so any conversion in `done` takes
    // interface-thread time; large replies are better served by a reader given to `postRead`.
    postRead(path, data, context, [done](std::optional<Json> body) -> Delivery {
        return [done, body = std::move(body)](bool callerAlive) mutable {
            if (callerAlive && done)
                done(std::move(body));
        };
    });
}

void NetworkHttp::postRead(const QString& path, const Json& data, QObject* context, Reader read) {
    // The reply is taken whatever becomes of the caller, so that the writers of a reply still
    // run; only the caller's own part is dropped with it.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard = context;
    // Called at delivery, so it reports the caller's state at that moment; a call made without a
    // context counts as alive.
    auto alive = [hasContext, guard] { return !hasContext || !guard.isNull(); };

    const std::optional<QByteArray> params = requestParams(data);
    const QByteArray body = params ? EncDecrypt::encryptReqParams(*params) : QByteArray();
    // An empty body covers each earlier failure: a token that is not text, data that JSON cannot
    // express, or enciphering that gave nothing.
    if (body.isEmpty() || !LineSelection::isUsableLine(AppGlobal::currentLine)) {
        // Nothing unsent or unenciphered ever goes out, and nothing over a line without TLS; the
        // failure is read like any other.
        ReplyPool::run(context, [read, alive]() -> ReplyPool::Delivery {
            Delivery delivery = read ? read(std::nullopt) : Delivery();
            return [delivery, alive] {
                if (delivery)
                    delivery(alive());
            };
        });
        return;
    }
    HttpClient::Request request;
    request.verb = "POST";
    request.url = QUrl(AppGlobal::currentLine + path);
    request.headers = {{"Content-Type", kFormContentType}};
    request.body = body;
    request.decodeAside = true;
    _apiDio().send(
        std::move(request), nullptr,
        [context, read, alive](std::optional<HttpClient::Reply> reply) {
            // `context` may already be destroyed here. `ReplyPool` uses the pointer as the key of
            // a queue and does not dereference it; the key keeps one caller's deliveries in order.
            ReplyPool::run(
                context, [read, alive, reply = std::move(reply)]() mutable -> ReplyPool::Delivery {
                    std::optional<Json> envelope = readEnvelope(reply);
                    reply.reset();
                    // Must come before the envelope is moved into `read`, after which its content
                    // can no longer be relied on.
                    const bool tokenInvalid = saysTokenInvalid(envelope);
                    Delivery delivery = read ? read(std::move(envelope)) : Delivery();
                    return [delivery, alive, tokenInvalid] {
                        // The dialog comes before the caller's delivery and does not depend on the
                        // caller being alive, so a reply to a closed page can still raise it.
                        if (tokenInvalid)
                            showTokenInvalid();
                        if (delivery)
                            delivery(alive());
                    };
                });
        });
}

void NetworkHttp::xfileUploadImage(const PickedFile& file, QObject* context, JsonCallback done) {
    const QString endpoint = AppGlobal::imgUploadUrl;
    // Read once and used in both the signature and the form. A second reading could fall in
    // another millisecond, and the two would then disagree.
    const QString m = nowMillis();
    const QString sign = UploadForm::pictureSign(m, UploadForm::uploadKey(AppGlobal::uploadImgKey));
    const std::optional<QByteArray> contentType = UploadForm::imageContentType(file.name);
    // The file is opened last, so a refusal for the address or the type leaves no open file
    // behind. A non-null `bytes` also proves that `contentType` holds a value, which the call
    // below dereferences.
    QFile* bytes = endpoint.isEmpty() || !contentType ? nullptr : openForReading(file.path);
    if (!bytes) {
        later(context, [done] { done(std::nullopt); });
        return;
    }
    uploadForm(endpoint, UploadForm::pictureForm(m, sign, bytes, file.name, *contentType), {},
               context, std::move(done));
}

void NetworkHttp::xfileUploadMp4(const PickedFile& file, Progress onSendProgress, QObject* context,
                                 JsonCallback done) {
    const QString endpoint = AppGlobal::mp4UploadUrl;
    const QString m = nowMillis();
    const QString sign = UploadForm::videoSign(m, UploadForm::uploadKey(AppGlobal::uploadMp4Key));
    // As for pictures, the address is tested before the file is opened, so the failure branch has
    // nothing to release. The file's name plays no part in a video form.
    QFile* bytes = endpoint.isEmpty() ? nullptr : openForReading(file.path);
    if (!bytes) {
        later(context, [done] { done(std::nullopt); });
        return;
    }
    const QString uuid = QString::fromLatin1(BuildSettings::videoUploadId);
    uploadForm(endpoint, UploadForm::videoForm(m, uuid, sign, bytes), std::move(onSendProgress),
               context, std::move(done));
}

void NetworkHttp::r2fileUploadMp4(const QString& url, const QString& name, CancelToken* cancelToken,
                                  const PickedFile& file, Progress onSendProgress, QObject* context,
                                  std::function<void(std::optional<int>)> done) {
    Q_UNUSED(name);
    QFile* bytes = url.isEmpty() ? nullptr : openForReading(file.path);
    if (!bytes) {
        later(context, [done] { done(std::nullopt); });
        return;
    }
    HttpClient::Request request;
    request.verb = "PUT";
    request.url = QUrl(url);
    // The length is the file's size at this moment. HTTP needs the body to match it, so the file
    // must keep its size until the transfer ends.
    request.headers = {{"Content-Type", "video/mp4"},
                       {"Content-Length", QByteArray::number(bytes->size())}};
    request.device = bytes;
    request.onSendProgress = std::move(onSendProgress);
    request.cancelToken = cancelToken;
    _uploadDio().send(std::move(request), context, [done](std::optional<HttpClient::Reply> reply) {
        // The upload client lets only successful statuses through, so a value here means success,
        // and every other outcome arrives as nullopt.
        done(reply ? std::optional<int>(reply->status) : std::nullopt);
    });
}

void NetworkHttp::download(const QString& url, const QString& savePath, Progress onReceiveProgress,
                           QObject* context, std::function<void(bool)> done) {
    // `QSaveFile` writes to a temporary file and replaces `savePath` on commit, so an earlier file
    // there survives a failed download. It has no parent and must be deleted on each path.
    auto* out = new QSaveFile(savePath);
    if (!out->open(QIODevice::WriteOnly)) {
        delete out;
        later(context, [done] { done(false); });
        return;
    }
    // The file is finished or dropped whatever becomes of the caller, so the transfer runs
    // against the client and only the caller's callbacks are guarded.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard = context;
    HttpClient::Request request;
    request.url = QUrl(url);
    request.followRedirects = true;
    request.sink = out;
    if (onReceiveProgress) {
        request.onReceiveProgress = [guard, hasContext, onReceiveProgress](qint64 got,
                                                                           qint64 total) {
            if (!hasContext || !guard.isNull())
                onReceiveProgress(got, total);
        };
    }
    _uploadDio().send(std::move(request), nullptr,
                      [out, guard, hasContext, done](std::optional<HttpClient::Reply> reply) {
                          // Without a reply the commit is skipped, so a partial download does not
                          // replace the target. A commit that fails, for instance after a write
                          // error, also makes the result false.
                          const bool ok = reply.has_value() && out->commit();
                          if (!ok)
                              out->cancelWriting();
                          // Deleted before `done` runs, so a caller told true finds the finished
                          // file already closed and in place.
                          delete out;
                          if (!hasContext || !guard.isNull())
                              done(ok);
                      });
}

void NetworkHttp::setTokenInvalidDialog(TokenInvalidDialog dialog) {
    tokenInvalidDialog() = std::move(dialog);
}

void NetworkHttp::setUserInfoCall(UserInfoCall call) {
    userInfoCall() = std::move(call);
}

// The token is cleared from memory and from the box before the user request is made.
// `requestParams` reads the box for each call and copies what it finds into memory, so a token
// left there would be sent and restored.
void NetworkHttp::confirmTokenInvalid() {
    AppGlobal::userToken.clear();
    VexaToken::remove(AppGlobal::settingsBox);
    // The phone route tree is not part of the desktop program, so there is no login route to
    // open: the guest user and the "logout" listeners are the whole effect.
    QObject* context = AppGlobal::appContext ? AppGlobal::appContext.data() : &_apiDio();
    const auto logout = [] {
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("logout")));
    };
    // The token is already gone by now, so the "logout" listeners are told even when no user
    // request can be made. Otherwise the event waits until that request has ended.
    if (!userInfoCall()) {
        failUnwiredHook("user-info call");
        logout();
        return;
    }
    userInfoCall()(context, logout);
}
