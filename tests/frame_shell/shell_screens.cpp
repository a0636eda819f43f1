// Screenshots of the tab shell against the stand-in, grabbed from the window into PNG files (not
// a test). Run under xvfb-run:
//   shell_screens resize DIR     the shell at 1138 x 761, at 1600 x 1000 and back again
//   shell_screens toasts DIR     three toasts shown within one second
//   shell_screens announce DIR   the announcement with an address in its text
//   shell_screens nav DIR        a tab bar whose title row was turned by the wheel
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "overlays/toasts.h"
#include "screen_shots.h"
#include "shell/gen_custom_nav.h"
#include "shell/index_page.h"
#include "shell/update_sysalert.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace NetTest;

namespace {

// Runs the steps one after another, each `ms` after the one before.
void schedule(QList<std::pair<int, std::function<void()>>> steps) {
    // Delays add up, so steps of 3000, 500 and 800 run at 3000, 3500 and 4300 ms. All timers start
    // now, so a step that takes long shortens the pause before the next one instead of moving it
    // back.
    int at = 0;
    for (auto& [ms, step] : steps) {
        at += ms;
        QTimer::singleShot(at, qApp, step);
    }
}

void save(QWidget* window, const QString& path) {
    // The grab draws the widgets into an image and does not read the screen. A failed save is only
    // logged and does not change the exit status.
    const bool ok = window->grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
}

void closePopups(QWidget* window) {
    // Alerts opened while the shell starts would otherwise cover what is to be shown.
    for (AlertOverlay* overlay : AlertOverlay::openOn(window))
        overlay->close();
}

void resizeWindow(QWidget* window, QSize size) {
    window->resize(size);
    // What the program's window does on a resize.
    ScreenScaler::instance().setScreenSize(QSizeF(size));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || !Utils::loadJSON())
        return 2;
    const QString which = QString::fromLocal8Bit(argv[1]);
    const QString dirOut = QString::fromLocal8Bit(argv[2]);

    StandinServer::Options options;
    options.lines = 1;
    auto server = startServer(options);
    QTemporaryDir dir;
    auto box = openSettingsBox(dir);
    if (!server || !box || !WorkerPool::start(2))
        return 3;
    AppGlobal::currentLine = q(server->lineUrl(0));
    // A damaged cache is replaced by an empty one instead of ending the run. The global below is a
    // plain pointer; this variable keeps the ownership until main returns.
    auto images = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                              KvBox::OnCorrupt::RebuildEmpty);
    AppGlobal::imageCacheBox = images.get();

    const auto [window, layout] = ScreenShots::designWindow();

    // This mode needs only the tab bar, so it finishes here without building the shell.
    if (which == u"nav") {
        QStringList titles;
        QList<QWidget*> pages;
        // Thirty titles are meant to be wider than the window, because a row that fits has nothing
        // to scroll.
        for (int i = 0; i < 30; ++i) {
            titles << QStringLiteral("分类 %1").arg(i);
            pages << new QLabel(QStringLiteral("page %1").arg(i));
        }
        auto* nav = new GenCustomNav(pages, titles);
        layout->addWidget(nav);
        window->show();
        schedule({{500,
                   [nav] {
                       // The events go to a title, not to the scroll area, as they would with the
                       // pointer over the text. Three turns of -120, one notch each, are vertical,
                       // and the horizontal position logged afterwards shows whether the row
                       // followed.
                       QWidget* title = nav->titleView(1);
                       for (int i = 0; i < 3; ++i) {
                           QWheelEvent wheel(QPointF(5, 5), title->mapToGlobal(QPointF(5, 5)), {},
                                             QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                                             false);
                           QCoreApplication::sendEvent(title, &wheel);
                       }
                       qInfo("title row at %d",
                             nav->findChild<QScrollArea*>()->horizontalScrollBar()->value());
                   }},
                  {300, [&] { save(window, dirOut + QStringLiteral("/nav-wheel.png")); }},
                  {100, [&] { app.exit(0); }}});
        const int rc = app.exec();
        delete window;
        return rc;
    }

    // Has to be registered before the shell is created, so that the shell finds it when it builds
    // its first tab. The 300 rows give a list long enough to have a position worth keeping.
    IndexPage::registerTabPage(0, [] {
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("tabList"));
        for (int i = 0; i < 300; ++i)
            list->addItem(QStringLiteral("第 %1 行 · 冬日片单，十二月精选纪录片").arg(i));
        return list;
    });
    auto* shell = new IndexPage;
    layout->addWidget(shell);
    window->show();

    // Looked up again at each use, so no step keeps a pointer to a list that a resize may have
    // replaced. It is null while no list exists.
    auto list = [shell] { return shell->findChild<QListWidget*>(QStringLiteral("tabList")); };
    auto report = [list](const char* when) {
        if (QListWidget* l = list())
            qInfo("%s: list of %d rows, current %d, scrolled to %d", when, l->count(),
                  l->currentRow(), l->verticalScrollBar()->value());
    };
    if (which == u"resize") {
        // The first pause lets the shell load and open its alerts before they are closed.
        schedule({{3000,
                   [&] {
                       closePopups(window);
                       if (QListWidget* l = list()) {
                           // Row 150 is put at the top and selected. The three reports then show
                           // whether the selection and the scroll position survive growing and
                           // shrinking the window.
                           l->scrollToItem(l->item(150), QAbstractItemView::PositionAtTop);
                           l->setCurrentRow(150);
                       }
                   }},
                  {500,
                   [&] {
                       report("1138");
                       save(window, dirOut + QStringLiteral("/shell-1138.png"));
                       // The resize comes last in its step, after the report and the grab of the
                       // old size, and the next step leaves 800 ms for the new layout.
                       resizeWindow(window, QSize(1600, 1000));
                   }},
                  {800,
                   [&] {
                       report("1600");
                       save(window, dirOut + QStringLiteral("/shell-1600.png"));
                       resizeWindow(window, QSize(1138, 761));
                   }},
                  {800,
                   [&] {
                       report("back");
                       save(window, dirOut + QStringLiteral("/shell-back.png"));
                   }},
                  {100, [&] { app.exit(0); }}});
    } else if (which == u"toasts") {
        // The toasts come at 3100, 3400 and 3700 ms and the grab at 4100 ms, one second after the
        // first, so the image shows how they share the screen.
        schedule({{3000, [&] { closePopups(window); }},
                  {100, [] { Utils::showText(QStringLiteral("已复制链接"), {.time = 3}); }},
                  {300,
                   [] {
                       Utils::showText(QStringLiteral("关注成功，可在「我的-关注」中查看"),
                                       {.time = 3});
                   }},
                  {300, [] { Utils::showText(QString(), {.time = 3}); }},
                  {400, [&] { save(window, dirOut + QStringLiteral("/toasts.png")); }},
                  {100, [&] { app.exit(0); }}});
    } else {
        // Any other mode word ends up here too, not only announce.
        schedule({{3000,
                   [&] {
                       closePopups(window);
                       // Both actions are empty because nothing is clicked. The two # marks split
                       // the text into three lines, with the address in the middle one.
                       UpdateSysAlert::showAnnounceAlert(
                           {}, {},
                           QStringLiteral("欢迎使用 Orvane 桌面版。#使用帮助见 "
                                          "https://www.orvane.net/help 页面。#遇到问题可在「我的-"
                                          "客服」中反馈。"));
                   }},
                  {500, [&] { save(window, dirOut + QStringLiteral("/announce.png")); }},
                  {100, [&] { app.exit(0); }}});
    }
    const int rc = app.exec();
    // Takes the list page out of the registry once the event loop has ended.
    IndexPage::registerTabPage(0, nullptr);
    // Deleted while the server, the boxes and the application, all locals of main, still exist.
    delete window;
    return rc;
}
