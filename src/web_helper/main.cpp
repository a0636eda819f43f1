// orvane-web: the client's web page engine, in a process of its own so that the client never
// loads Qt WebEngine (which must be set up before the application object exists and maps tens of
// MiB and a GL context). Started by the client with the name of its local server; quits when that
// link closes.
#include "web_channel.h"
#include "web_helper_host.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocalSocket>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-web"));

    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The client's local server."),
                                    QStringLiteral("name"));
    parser.addOption(server);
    parser.process(app);
    if (!parser.isSet(server))
        return 2;

    auto* socket = new QLocalSocket;
    socket->connectToServer(parser.value(server));
    if (!socket->waitForConnected(10000))
        return 3;
    WebChannel channel(socket);
    QObject::connect(&channel, &WebChannel::closed, &app, &QCoreApplication::quit);
    const QStringList hooks =
        qEnvironmentVariable("ORVANE_WEB_TEST_HOOKS").split(u',', Qt::SkipEmptyParts);
    WebHelperHost host(&channel, hooks);
    return app.exec();
}
