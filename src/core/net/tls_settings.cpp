#include "net/tls_settings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QSslCertificate>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTls) << "cannot read ORVANE_CA_FILE" << path;
        return config;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (extra.isEmpty()) {
        qCWarning(lcTls) << "no PEM certificate in ORVANE_CA_FILE" << path;
        return config;
    }
    // An explicit CA list replaces on-demand loading of the system store, so the system's
    // certificates are listed too: the file adds trust, it never takes any away.
    QList<QSslCertificate> cas = config.caCertificates();
    cas += QSslConfiguration::systemCaCertificates();
    cas += extra;
    config.setCaCertificates(cas);
    return config;
}

std::mutex g_pendingMutex;
std::future<QSslConfiguration> g_pending;
bool g_taken = false;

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
    if (!g_taken && !g_pending.valid())
        g_pending = std::async(std::launch::async, build);
}

void TlsSettings::apply(QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
}
