#include "net/tls_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkRequest>

#include <future>
#include <mutex>

Q_LOGGING_CATEGORY(lcTls, "vexa.net.tls")

namespace {

QSslConfiguration build() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString path = qEnvironmentVariable("ORVANE_CA_FILE");
    if (path.isEmpty())
        return config;
    if (!QFileInfo(path).isReadable()) {
        qCWarning(lcTls) << "cannot read ORVANE_CA_FILE" << path;
        return config;
    }
    // Added from a file, the certificates join the system store, which stays looked up on demand.
    // A list set or added as certificates would replace that store: every system certificate
    // would have to be parsed and listed too, and every TLS context would carry them all.
    if (!config.addCaCertificates(path, QSsl::Pem))
        qCWarning(lcTls) << "no PEM certificate in ORVANE_CA_FILE" << path;
    return config;
}

std::mutex g_pendingMutex;
std::future<QSslConfiguration> g_pending;
bool g_taken = false;

// The build loads the toolkit's TLS plug-in, which needs the application object: a start that
// fails at once (no documents folder) would otherwise take the application apart under a build
// still running, which crashed the process on a slow machine.
void waitForPending() {
    std::lock_guard lock(g_pendingMutex);
    if (g_pending.valid())
        g_pending.wait();
}

} // namespace

const QSslConfiguration& TlsSettings::configuration() {
    static const QSslConfiguration config = [] {
        std::lock_guard lock(g_pendingMutex);
        g_taken = true;
        return g_pending.valid() ? g_pending.get() : build();
    }();
    return config;
}

void TlsSettings::prepare() {
    std::lock_guard lock(g_pendingMutex);
    if (g_taken || g_pending.valid())
        return;
    g_pending = std::async(std::launch::async, build);
    qAddPostRoutine(waitForPending);
}

void TlsSettings::apply(QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
}
