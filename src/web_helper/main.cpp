// orvane-web: the client's web page engine, in a process of its own so that the client never
// loads Qt WebEngine (which must be set up before the application object exists and maps tens of
// MiB and a GL context). Started by the client with the name of its local server; quits when that
// link closes, or when the client has ended (watched here too, for a client killed while its link
// stays open in a process it started).
#include "web_channel.h"
#include "web_helper_host.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <windows.h>
#else
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build: the engine's own code (Chromium, not built with the sanitizers) frees
// some objects with the size of a base class, which AddressSanitizer would report as a fault of
// this program. Its other checks stay.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// Quits the helper once the client `parent` has ended.
void watchClient(QApplication& app, qint64 parent) {
    if (parent <= 0)
        return;
#ifdef Q_OS_WIN
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, DWORD(parent));
    if (!handle) {
        // Gone already.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return;
    }
    auto* notifier = new QWinEventNotifier(handle, &app);
    QObject::connect(notifier, &QWinEventNotifier::activated, &app, [handle] {
        CloseHandle(handle);
        QCoreApplication::quit();
    });
#else
    // An orphan is adopted by another process: its parent changes.
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [parent] {
        if (qint64(getppid()) != parent)
            QCoreApplication::quit();
    });
    timer->start(500);
    if (qint64(getppid()) != parent)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
#endif
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-web"));

    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The client's local server."),
                                    QStringLiteral("name"));
    const QCommandLineOption parent(QStringLiteral("parent"),
                                    QStringLiteral("The client's process id."),
                                    QStringLiteral("pid"));
    parser.addOption(server);
    parser.addOption(parent);
    parser.process(app);
    if (!parser.isSet(server))
        return 2;
    watchClient(app, parser.value(parent).toLongLong());

    auto* socket = new QLocalSocket;
    socket->connectToServer(parser.value(server));
    if (!socket->waitForConnected(10000))
        return 3;
    WebChannel channel(socket);
    QObject::connect(&channel, &WebChannel::closed, &app, &QCoreApplication::quit);
    // The test hooks exist only in a build made for the tests: a released helper never runs a
    // script the client sends, whatever its environment says.
#ifdef VEXA_TEST_SWITCHES
    const QStringList hooks =
        qEnvironmentVariable("ORVANE_WEB_TEST_HOOKS").split(u',', Qt::SkipEmptyParts);
#else
    const QStringList hooks;
#endif
    WebHelperHost host(&channel, hooks);
    return app.exec();
}
