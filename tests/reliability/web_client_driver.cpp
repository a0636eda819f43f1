// A client that opens one web page in the web helper and then waits to be killed. Prints
// "helper PID" once the page has answered (loaded or failed), when the engine runs. With
// "--hold-link" it first starts a child that keeps the client's sockets open, the link to the
// helper among them, and prints "holder PID": a client killed then leaves the link open, so only
// the helper's watch on the client itself can end it.
#include "web_helper_link.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts a child that holds every socket of this process open; its process id, or 0.
pid_t holdSockets() {
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        const int fd = entry.toInt();
        struct stat info {};
        if (fd > 2 && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    }
    const pid_t child = fork();
    if (child == 0) {
        execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child > 0 ? child : 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool holdLink = argc > 2 && QByteArray(argv[2]) == "--hold-link";
    WebHelperLink& link = WebHelperLink::shared();
    WebPageLink* page = link.open(QUrl(QString::fromLocal8Bit(argv[1])), &app);
    const auto report = [&link, holdLink] {
        if (holdLink) {
            std::printf("holder %lld\n", static_cast<long long>(holdSockets()));
            std::fflush(stdout);
        }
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
