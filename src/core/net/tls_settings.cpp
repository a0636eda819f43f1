#include "net/tls_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkRequest>

#include <QPointer>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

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

// Who waits for the configuration without holding their thread: called on the interface thread
// once it is built. A mutex of their own, since `configuration()` holds the other one while it
// waits for the build that then hands them over.
struct Waiter {
    QPointer<QObject> context;
    std::function<void()> ready;
};
std::mutex g_waitersMutex;
std::vector<Waiter> g_waiters;
bool g_built = false;

// Through the application object, which outlives every build (see `waitForPending`): the
// context may be going away on its own thread while the build's thread hands the call over.
void queue(Waiter waiter) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [context = std::move(waiter.context), ready = std::move(waiter.ready)] {
            if (context)
                ready();
        },
        Qt::QueuedConnection);
}

// The configuration can now be taken without waiting: the waiters are told.
void built() {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(g_waitersMutex);
        g_built = true;
        waiters.swap(g_waiters);
    }
    for (Waiter& waiter : waiters)
        queue(std::move(waiter));
}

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
        QSslConfiguration taken;
        {
            std::lock_guard lock(g_pendingMutex);
            g_taken = true;
            taken = g_pending.valid() ? g_pending.get() : build();
        }
        built();
        return taken;
    }();
    return config;
}

void TlsSettings::prepare() {
    std::lock_guard lock(g_pendingMutex);
    if (g_taken || g_pending.valid())
        return;
    g_pending = std::async(std::launch::async, [] {
        QSslConfiguration config = build();
        built();
        return config;
    });
    qAddPostRoutine(waitForPending);
}

void TlsSettings::whenReady(QObject* context, std::function<void()> ready) {
    prepare();
    Waiter waiter{context, std::move(ready)};
    {
        std::lock_guard lock(g_waitersMutex);
        if (!g_built) {
            g_waiters.push_back(std::move(waiter));
            return;
        }
    }
    queue(std::move(waiter));
}

void TlsSettings::apply(QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
}
