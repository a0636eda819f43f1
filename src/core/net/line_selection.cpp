#include "net/line_selection.h"

#include "build_settings.h"
#include "global/app_global.h"
#include "global/unwired_hook.h"
#include "net/enc_decrypt.h"
#include "net/http_client.h"
#include "net/network_http.h"
#include "store/box_keys.h"
#include "store/kv_box.h"

#include <QUrl>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#else
#include <QNetworkInformation>
#endif

namespace {

#if defined(Q_OS_LINUX)
// NetworkManager's answer does not take longer than this unless it hangs.
constexpr int kNetworkManagerTimeoutMs = 1000;

// NetworkManager's state, read over the system bus as Qt's NetworkManager backend reads it (on
// Linux that backend is the platform's default, and the only one it tries). Loading Qt's
// backends would load every one installed, the GLib one too, which maps GIO, GObject and five
// more libraries into the program (above 1 MB) that nothing uses.
LineSelection::Connectivity platformConnectivity() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return LineSelection::Connectivity::Unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"),
        QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
    // Asking must not start NetworkManager where it is installed but not running.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kNetworkManagerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return LineSelection::Connectivity::Unknown;
    const uint state =
        qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toUInt();
    // NM_STATE_DISCONNECTED and NM_STATE_DISCONNECTING; from NM_STATE_CONNECTED_LOCAL on it is
    // connected to something; asleep, connecting and unknown tell nothing.
    if (state == 20 || state == 30)
        return LineSelection::Connectivity::Disconnected;
    if (state >= 50)
        return LineSelection::Connectivity::Connected;
    return LineSelection::Connectivity::Unknown;
}
#else
LineSelection::Connectivity platformConnectivity() {
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return LineSelection::Connectivity::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return LineSelection::Connectivity::Disconnected;
    case QNetworkInformation::Reachability::Unknown:
        return LineSelection::Connectivity::Unknown;
    default:
        return LineSelection::Connectivity::Connected;
    }
}
#endif

LineSelection::ConnectivitySource& connectivitySource() {
    static LineSelection::ConnectivitySource source = platformConnectivity;
    return source;
}

// A line as the log shows it: scheme, host, port and path, nothing else, and never long.
QString lineForLog(const QString& line) {
    const QUrl url(line.trimmed());
    const QString shown =
        url.isValid()
            ? url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                  .toDisplayString()
            : line.trimmed();
    return shown.size() > 200 ? shown.left(200) + QStringLiteral("...") : shown;
}

LineSelection::ReportCall& reportCall() {
    static LineSelection::ReportCall call;
    return call;
}

} // namespace

LineSelection::LineSelection(QObject* context, Action onFail, Action onSuccess)
    : m_context(context), m_hasContext(context != nullptr), m_onFail(std::move(onFail)),
      m_onSuccess(std::move(onSuccess)) {}

void LineSelection::start(QObject* context, Action onFail, Action onSuccess) {
    auto* run = new LineSelection(context, std::move(onFail), std::move(onSuccess));
    run->m_candidates = candidates();
    if (connectivitySource()() == Connectivity::Disconnected) {
        // Reported later, as every other outcome is.
        QMetaObject::invokeMethod(run, &LineSelection::fail, Qt::QueuedConnection);
        return;
    }
    // Each run gets its own client: nothing of an earlier run, not even a connection, is reused.
    run->m_client = new HttpClient(
        {kProbeTimeoutMs, kProbeTimeoutMs, HttpClient::Accept::Success, kMaxBodyBytes}, run);
    run->fetchBackup();
}

QStringList LineSelection::candidates() {
    if (AppGlobal::settingsBox) {
        // A value of another kind is treated as no list rather than leaving start-up waiting.
        const std::optional<QStringList> stored = BoxKeys::linesUrl.read(*AppGlobal::settingsBox);
        if (stored && !stored->isEmpty()) {
            const QStringList usable = usableLines(*stored, "the stored list");
            if (!usable.isEmpty())
                return usable;
        }
    }
    return usableLines(AppGlobal::apiLines(), "the built-in lines");
}

bool LineSelection::isUsableLine(const QString& line) {
    const QUrl url(line.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

QStringList LineSelection::usableLines(const QStringList& lines, const char* source) {
    QStringList usable;
    for (const QString& line : lines) {
        if (isUsableLine(line))
            usable << line.trimmed();
        else
            qCWarning(lcNet).noquote()
                << "line refused, not an https address, from" << source << ":" << lineForLog(line);
    }
    return usable;
}

QString LineSelection::backupListUrl() {
    if (AppGlobal::settingsBox) {
        const std::optional<QString> stored = BoxKeys::githubUrl.read(*AppGlobal::settingsBox);
        if (stored && !stored->trimmed().isEmpty())
            return stored->trimmed();
    }
    const QString fromEnv = qEnvironmentVariable("ORVANE_BACKUP_LIST_URL").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QString::fromUtf8(BuildSettings::backupListUrl).trimmed();
}

void LineSelection::setConnectivitySource(ConnectivitySource source) {
    connectivitySource() = source ? std::move(source) : ConnectivitySource(platformConnectivity);
}

void LineSelection::setReportCall(ReportCall call) {
    reportCall() = std::move(call);
}

void LineSelection::fetchBackup() {
    // The list lives on a public file host: a bare GET, with neither identity nor token.
    HttpClient::Request request;
    request.url = QUrl(backupListUrl());
    request.followRedirects = true;
    m_client->send(std::move(request), this, [this](std::optional<HttpClient::Reply> reply) {
        m_backup = reply ? QString::fromUtf8(reply->body).trimmed() : QString();
        probeCandidates();
    });
}

void LineSelection::probeCandidates() {
    m_results.clear();
    for (const QString& candidate : m_candidates)
        m_results.append({candidate.trimmed(), 0});
    m_pending = int(m_results.size());
    if (m_pending == 0) {
        choose();
        return;
    }
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        probe(m_results[i].url, [this, i](Result result) {
            m_results[i] = result;
            if (--m_pending == 0)
                choose();
        });
    }
}

void LineSelection::probe(const QString& line, std::function<void(Result)> done) {
    const std::optional<QByteArray> params = NetworkHttp::requestParams(Json());
    HttpClient::Request request;
    request.verb = "POST";
    // A request that cannot be built goes nowhere and fails like an unreachable line.
    request.url = params ? QUrl(line + QLatin1String(kProbePath)) : QUrl();
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded;charset=utf-8"}};
    if (params)
        request.body = EncDecrypt::encryptReqParams(*params);
    if (request.body.isEmpty())
        request.url = QUrl();
    m_client->send(std::move(request), this, [line, done](std::optional<HttpClient::Reply> reply) {
        done({line, reply ? reply->status : 0});
    });
}

void LineSelection::choose() {
    for (const Result& result : std::as_const(m_results)) {
        if (result.code == 200) {
            succeed(result.url);
            return;
        }
    }
    if (!m_backup.isEmpty() && !isUsableLine(m_backup)) {
        usableLines({m_backup}, "the backup list");
        m_backup.clear();
    }
    if (m_backup.isEmpty()) {
        fail();
        return;
    }
    probe(m_backup, [this](Result result) {
        if (result.code == 200)
            succeed(result.url);
        else
            fail();
    });
}

void LineSelection::succeed(const QString& line) {
    if (!isUsableLine(line)) {
        fail();
        return;
    }
    AppGlobal::currentLine = line;
    if (!m_hasContext || !m_context.isNull()) {
        if (m_onSuccess)
            m_onSuccess();
    }
    Json list = Json::array();
    for (const Result& result : std::as_const(m_results)) {
        if (result.code != 200)
            list.push_back(Json{{"url", result.url.toStdString()}, {"code", result.code}});
    }
    if (!list.empty()) {
        if (reportCall())
            reportCall()(list);
        else
            failUnwiredHook("line report");
    }
    finish();
}

void LineSelection::fail() {
    if (!m_hasContext || !m_context.isNull()) {
        if (m_onFail)
            m_onFail();
    }
    finish();
}

void LineSelection::finish() {
    deleteLater();
}

namespace Utils {
void checkLineAsync(QObject* context, std::function<void()> onFail,
                    std::function<void()> onSuccess) {
    LineSelection::start(context, std::move(onFail), std::move(onSuccess));
}
} // namespace Utils
