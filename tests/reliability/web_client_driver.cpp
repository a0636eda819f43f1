// A client that opens one web page in the web helper and then waits to be killed. Prints
// "helper PID" once the page has answered (loaded or failed), when the engine runs.
#include "web_helper_link.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    WebHelperLink& link = WebHelperLink::shared();
    WebPageLink* page = link.open(QUrl(QString::fromLocal8Bit(argv[1])), &app);
    const auto report = [&link] {
        std::printf("helper %lld\n", static_cast<long long>(link.helperPid()));
        std::fflush(stdout);
    };
    QObject::connect(page, &WebPageLink::loaded, &app, report);
    QObject::connect(page, &WebPageLink::failed, &app, [] {
        std::puts("the page failed");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
    page->show(QSize(800, 600));
    QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(4); });
    return app.exec();
}
