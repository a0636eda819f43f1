#include "net/tls_settings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QSslCertificate>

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

} // namespace

const QSslConfiguration& TlsSettings::configuration() {
    static const QSslConfiguration config = build();
    return config;
}

void TlsSettings::apply(QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
}
