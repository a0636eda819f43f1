// A paged list of article cards over the stand-in whose first page fails once, for looking at
// the list's states (and for screenshots under Xvfb). Not part of the program.
// Usage: lists_demo ERROR.png ROWS.png
// It shows the network-error view, saves it, taps it, and saves the rows the retry brought.
#include "api/api_call.h"
#include "cards/utils_cards.h"
#include "core/demo_content.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

const char* kList = "/api/demo/list";
// Only the route handler cuts pages by this size; the list's requests carry just a page number.
constexpr int kPageSize = 10;

// A click in the middle of `target`, delivered to the child lying there.
void tap(QWidget* target) {
    const QPoint at(target->width() / 2, target->height() / 2);
    // childAt() returns null where no child covers the point; the target then takes the click
    // itself. mapFrom() below puts the point into the receiver's own coordinates.
    QWidget* child = target->childAt(at);
    QWidget* receiver = child ? child : target;
    const QPointF local = receiver->mapFrom(target, at);
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The buttons argument is the state after the event, so the release says NoButton where the
    // press says LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(receiver, &press);
    QApplication::sendEvent(receiver, &release);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is built, because it takes Qt's own options out of argc and argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: lists_demo ERROR.png ROWS.png\n");
        return 2;
    }
    Utils::loadJSON();
    StandinServer::Options serverOptions;
    serverOptions.lines = 1;
    StandinServer server(serverOptions);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "stand-in did not start: %s\n", error.c_str());
        return 1;
    }
    // The CA file and the address come from the running server, so both are set after start()
    // succeeds and before load() sends the first request.
    qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(server.caFile()));
    AppGlobal::currentLine = QString::fromStdString(server.lineUrl(0));
    WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()));
    QTemporaryDir boxDir;
    auto imageBox = KvBox::open(boxDir.path(), QStringLiteral("vexabox_ImageCache"),
                                KvBox::OnCorrupt::RebuildEmpty);
    // This is a plain pointer and imageBox stays the owner. Declared after boxDir and before the
    // window, the box outlives the window and goes before its directory is removed.
    AppGlobal::imageCacheBox = imageBox.get();

    DemoContent& content = *server.content();
    server.routes().add(kList, [&content](const RouteTable::Request& req) {
        const int page = req.params.value("page", 1);
        Json list = Json::array();
        // Pages count from 1: page 2 covers indexes 10 to 19. With 25 items page 3 stops at 24,
        // and page 4 starts at 30 and returns an empty list.
        for (size_t i = size_t(page - 1) * kPageSize;
             i < std::min(content.contents.size(), size_t(page) * kPageSize); ++i)
            list.push_back(content.contentCard(content.contents[i]));
        return RouteTable::ok({{"list", list}});
    });
    Fault failFirst = Fault::of(Fault::Kind::BadGateway);
    // One failure only: the first load gets the bad gateway, and the retry after the tap gets
    // rows.
    failFirst.times = 1;
    server.faults().set(kList, failFirst);

    auto* list = new PagedList([](int page, QObject* context, auto done) {
        ApiCall::postRaw(
            QString::fromLatin1(kList), Json{{"page", page}}, context,
            [done](std::optional<RawResponseModel> reply) {
                done(listPageOf(std::move(reply), {.accept = [](const RawResponseModel& r) {
                                    return r.status == 1;
                                }}));
            });
    });
    PagedListWidget window(list, [](RefreshListView* view) { return Utils::newsModuleUI(view); },
                           {});
    // The window lives on the stack and deletes the list as its child.
    list->setParent(&window);
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.resize(720, 760);
    ScreenScaler::instance().setScreenSize(window.size());
    // Both sizes are the window's 720 by 760, so the ratio between them is 1.
    ScreenScaler::instance().setDesignSize(window.size());
    window.setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    window.show();
    list->load();

    const QString errorShot = QString::fromLocal8Bit(argv[1]);
    const QString rowsShot = QString::fromLocal8Bit(argv[2]);
    // 0 waits for the error view, 1 for the rows, 2 for the delayed screenshot.
    int step = 0;
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        using Shown = PagedListWidget::Shown;
        if (step == 0 && window.shown() == Shown::Error) {
            // Saved before the tap, since the tap starts the retry that replaces this view.
            window.grab().save(errorShot);
            std::printf("error view saved\n");
            tap(window.current());
            step = 1;
        } else if (step == 1 && window.shown() == Shown::Rows) {
            // The pictures of the first rows have time to arrive.
            QTimer::singleShot(1500, &window, [&] {
                window.grab().save(rowsShot);
                std::printf("rows saved: %d\n", list->model()->size());
                app.quit();
            });
            // Polls go on every 200 ms during the 1500 ms wait; without this step each would
            // schedule another screenshot.
            step = 2;
        }
    });
    poll.start();
    // The limit covers the whole run, including the wait for pictures: rows first seen after about
    // 18.5 seconds still end in exit code 1.
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "the list did not reach its states\n");
        app.exit(1);
    });
    return app.exec();
}
