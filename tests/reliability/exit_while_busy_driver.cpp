// A program that closes its window while 60 covers are downloading, a video upload runs and an
// API reply is being read, then lets the application object go as the real program does. It must
// end cleanly: exit code 0, and under the sanitizers no report (a job still running or posting once
// the application object is gone is what they catch). Prints "workers stopped" once the application
// object is gone.
#include "../frame_images/image_test_support.h"
#include "core/upload_routes.h"
#include "global/app_global.h"
#include "global/reply_pool.h"
#include "images/netimage_tool.h"
#include "inputs/xfile_progress_toast.h"
#include "net/network_http.h"
#include "net_test_support.h"
#include "store/kv_box.h"
#include "util/worker_pool.h"

#include <QApplication>

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // Outlive the application object, as in the program: the host and the files.
    std::unique_ptr<StandinServer> server;
    QTemporaryDir dir;
    std::unique_ptr<KvBox> box;
    int code = 1;
    // Set by the slow reader below, on a reply worker; checked after the application has gone.
    static std::atomic<int> reading{0};
    static std::atomic<bool> readToEnd{false};
    {
        QApplication app(argc, argv);
        server = NetTest::startServer(StandinServer::Options{.lines = 1});
        if (!server || !dir.isValid())
            return 2;
        box = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                          KvBox::OnCorrupt::RebuildEmpty);
        // At least three workers, so that several downloads are in flight when the window closes
        // (a two-processor machine would get one).
        const int workers = std::max(3, WorkerPool::workerCount(QThread::idealThreadCount()));
        if (!box || !WorkerPool::start(workers))
            return 2;
        AppGlobal::imageCacheBox = box.get();

        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* grid = new QGridLayout(window);
        for (int i = 0; i < 60; ++i) {
            const std::string path = "/img/exit/cover-" + std::to_string(i) + ".png";
            const QString url = ImageTest::serve(
                *server, path, ImageTest::encipher(ImageTest::png({32, 24}, QColor(i * 4, 0, 0))));
            // Some have come, most are still on their way when the window closes.
            server->setFileDelay(path, i < 10 ? 0 : 3000);
            grid->addWidget(new NetImageTool(url, 32, 24), i / 10, i % 10);
        }

        QFile video(dir.filePath(QStringLiteral("clip.mp4")));
        if (!video.open(QIODevice::WriteOnly) || !video.resize(8 << 20))
            return 2;
        video.close();
        server->uploads().setMode(UploadRoutes::kPutPrefix, {0, 3000});
        const QString target = QString::fromStdString(UploadRoutes::presignedUrl(
            server->filesUrl(), "clip.mp4", QDateTime::currentSecsSinceEpoch() + 600));
        auto* upload = new XFileProgressToast(
            PickedFile{QStringLiteral("clip.mp4"), video.fileName()}, target,
            QStringLiteral("clip.mp4"), [](const Json&) {}, {}, window);
        grid->addWidget(upload, 6, 0, 1, 10);
        window->show();

        // An API reply whose reading is slow: the program closes while a worker reads it.
        AppGlobal::currentLine = QString::fromStdString(server->lineUrl(0));
        NetworkHttp::postRead(QStringLiteral("/api/home/config"), Json::object(), window,
                              [](std::optional<Json>) -> NetworkHttp::Delivery {
                                  reading = 1;
                                  std::this_thread::sleep_for(std::chrono::milliseconds(800));
                                  readToEnd = true;
                                  return {};
                              });

        // Closed once the host holds downloads; the event loop then ends as the program's does.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (server->filesInFlightPeak() >= 3 && upload->started() && reading) {
                poll.stop();
                window->close();
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            }
        });
        poll.start();
        // Six of these start at once: on a loaded machine the downloads may take long to begin.
        QTimer::singleShot(60000, &app, [] {
            std::puts("gave up: the downloads and the upload never ran together");
            QCoreApplication::exit(3);
        });
        QPointer<QWidget> closed(window);
        code = app.exec();
        // A window closed just as the loop ended may still wait for its deferred deletion.
        delete closed.data();
    }
    // The application object is gone: its workers with it.
    if (WorkerPool::instance() || !WorkerPool::closing())
        return 4;
    // The reply that was being read was read to its end before the application object went.
    if (!readToEnd || ReplyPool::pool().activeThreadCount() != 0)
        return 5;
    AppGlobal::imageCacheBox = nullptr;
    std::puts("workers stopped");
    std::fflush(stdout);
    return code;
}
