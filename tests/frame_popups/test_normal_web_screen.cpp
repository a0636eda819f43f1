// Opens the in-app web page on a stand-in page in a window laid out like the shell (tab column,
// the pane, the right-hand column), prints how long the first page took to open, and captures
// the screen with ImageMagick's import. Not a test; run under xvfb-run:
//   test_normal_web_screen out.png     (or - for the times alone, as bench/web_bench.sh runs it)
// It prints one JSON line: milliseconds from opening the route to the helper's window being
// embedded and to the first finished load with its title.
#include "net_test_support.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "routing/go_split_routers.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/style_theme.h"
#include "web/normal_web.h"
#include "web/normal_web_state.h"
#include "web_helper_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

using namespace NetTest;

namespace {

// The page names no image, script or outside style sheet, so the load measured below waits for no
// second request. Its text is UTF-8, declared both here and in the content type it is served with.
constexpr const char* kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>冬日活动 \"限时\" 福利</title>"
    "<style>body{font-family:sans-serif;margin:0;background:#fff7f0}"
    "h1{background:#F64A52;color:#fff;margin:0;padding:40px 32px;font-size:34px}"
    "p{padding:8px 32px;font-size:18px;color:#333}</style></head><body>"
    "<h1>冬日活动 · 限时福利</h1><p>这是一张由站外网页助手显示的网页。</p>"
    "<p>每日签到领取金币，邀请好友再得 VIP 天数。</p></body></html>";

// Returned without a parent: the caller's layout hands it to the window, which then owns it. The
// stretches above and below the labels keep the group centred in the column, and the first label
// takes the colour of the selected tab.
QWidget* tabColumn() {
    auto* column = new QWidget;
    column->setFixedWidth(90);
    column->setStyleSheet(QStringLiteral("background: #F7F8F9;"));
    auto* tabs = new QVBoxLayout(column);
    tabs->addStretch(1);
    const char* keys[] = {"souye", "shequ", "fuli", "bangd", "apwd"};
    // The bound is written out, so it has to change together with the list of keys.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(Utils::txt(QString::fromLatin1(keys[i])));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(i == 0 ? QStringLiteral("color: #F64A52; font-size: 12px;")
                                    : QStringLiteral("color: #1F1F1F; font-size: 12px;"));
        tabs->addWidget(label);
        tabs->addSpacing(30);
    }
    tabs->addStretch(1);
    return column;
}

} // namespace

// The exit status tells the stages apart: 2 for arguments or the text table, 3 for setup, 4 when
// the route did not give a NormalWeb, 5 when the link failed, 6 when the capture failed, 7 for a
// load that was not ok in the times-only mode.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || !Utils::loadJSON())
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    // A path already set by the caller wins over the built-in one.
    if (qEnvironmentVariableIsEmpty("ORVANE_WEB_HELPER"))
        qputenv("ORVANE_WEB_HELPER", WEB_HELPER);

    StandinServer::Options options;
    options.lines = 1;
    auto server = startServer(options);
    // Declared before the box, so on return the box is destroyed while its directory still exists.
    QTemporaryDir dir;
    auto box = openSettingsBox(dir);
    if (!server || !box)
        return 3;
    AppGlobal::currentLine = q(server->lineUrl(0));
    // The engine trusts the stand-in's CA through the NSS store of a home of its own.
    const QString db = QStringLiteral("sql:") + dir.filePath(QStringLiteral(".pki/nssdb"));
    // certutil does not create the directory for a new database, so it has to be there first.
    QDir().mkpath(dir.filePath(QStringLiteral(".pki/nssdb")));
    // The first call creates the store and the second adds the CA, trusted to issue server
    // certificates. A certutil that cannot start returns a negative number, which counts as
    // failure here too.
    if (QProcess::execute(QStringLiteral(NSS_CERTUTIL), {"-N", "-d", db, "--empty-password"}) ||
        QProcess::execute(QStringLiteral(NSS_CERTUTIL), {"-A", "-d", db, "-n", "orvane-standin",
                                                         "-t", "C,,", "-i", q(server->caFile())}))
        return 3;
    // Has to be set before the page is opened, because a child process gets the environment as it
    // is when it starts.
    qputenv("HOME", dir.path().toUtf8());
    server->putFile("/web/event.html", kPage, "text/html; charset=utf-8");
    GoSplitRouters::registerPage(QStringLiteral("web"), [](const QStringList& args) -> QWidget* {
        return new NormalWeb(args.at(0));
    });

    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Orvane"));
    window->resize(1138, 761);
    window->setObjectName(QStringLiteral("shell"));
    window->setStyleSheet(QStringLiteral("#shell { background: white; }"));
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(tabColumn());
    auto* split = new SplitView;
    split->push(new QLabel(QStringLiteral("tab")));
    // Only the pane has a stretch factor, so it takes the width the two side columns leave.
    row->addWidget(split, 1);
    row->addWidget(new RightModuleUI(QColor::fromRgba(StyleTheme::whiteColor), false));
    OverlayLayer::instance().install(window);
    window->show();

    // The delay lets the window appear and settle first, so that work is not counted in the times.
    QTimer::singleShot(500, &app, [&] {
        const QString address = q(server->filesUrl()) + QStringLiteral("/web/event.html");
        QElapsedTimer clock;
        clock.start();
        // Encoding the whole address turns its slashes into %2F, so it stays one piece of the
        // route instead of being split at each slash.
        GoSplitRouters::prepJumpRoute(split->topPage(),
                                      QStringLiteral("/web/") +
                                          QString::fromUtf8(QUrl::toPercentEncoding(address)));
        auto* page = qobject_cast<NormalWeb*>(split->topPage());
        if (!page) {
            app.exit(4);
            return;
        }
        // The page builds its body once the current event has been handled.
        auto watch = std::make_shared<std::function<void()>>();
        *watch = [&app, page, clock, out, watch] {
            auto* state = qobject_cast<NormalWebState*>(page->state());
            if (!state || !state->link()) {
                QTimer::singleShot(5, &app, *watch);
                return;
            }
            // Shared by the two handlers below. It stays -1 in the output if no windowReady
            // arrives before the load finishes.
            auto embedded = std::make_shared<qint64>(-1);
            QObject::connect(state->link(), &WebPageLink::windowReady, &app,
                             [embedded, clock] { *embedded = clock.elapsed(); });
            QObject::connect(state->link(), &WebPageLink::failed, &app, [&app] { app.exit(5); });
            QObject::connect(
                state->link(), &WebPageLink::loaded, &app,
                [&app, embedded, clock, out](bool ok) {
                    const qint64 loaded = clock.elapsed();
                    std::printf("{\"embedded_ms\": %lld, \"loaded_ms\": %lld, \"ok\": %s}\n",
                                static_cast<long long>(*embedded), static_cast<long long>(loaded),
                                ok ? "true" : "false");
                    // Stdout is buffered when piped, and the capture that follows takes a while;
                    // flushing hands the line over at once.
                    std::fflush(stdout);
                    if (out == u"-") {
                        app.exit(ok ? 0 : 7);
                        return;
                    }
                    // The pause gives the page time to be painted. The whole root window is
                    // captured because the embedded window belongs to another process, and a
                    // widget grab would not contain it.
                    QTimer::singleShot(1500, &app, [&app, out] {
                        const int rc =
                            QProcess::execute(QStringLiteral("import"), {"-window", "root", out});
                        app.exit(rc == 0 ? 0 : 6);
                    });
                },
                Qt::SingleShotConnection);
        };
        (*watch)();
    });
    const int rc = app.exec();
    // Deleted by hand while the application, the server and the box still exist.
    delete window;
    return rc;
}
