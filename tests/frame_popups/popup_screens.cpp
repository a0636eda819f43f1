// Shows one start-up pop-up over a window laid out like the tab shell, with the stand-in's
// configuration, and captures the screen with ImageMagick's import. Run under xvfb-run:
//   popup_screens update|advert|announce out.png
#include "api/home_api.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "shell/update_sysalert.h"
#include "text/text_table.h"
#include "theme/style_theme.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

using namespace NetTest;

namespace {

// Builds the window with no parent, so the caller owns it and main deletes it. The widgets placed
// in its layouts become its children and go with it.
QWidget* shellLook() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Orvane"));
    window->resize(1138, 761);
    window->setObjectName(QStringLiteral("shell"));
    // The #shell selector keeps the white background on the window itself; a bare rule would
    // cascade to every child widget.
    window->setStyleSheet(QStringLiteral("#shell { background: white; }"));
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QWidget;
    column->setFixedWidth(90);
    column->setStyleSheet(QStringLiteral("background: #F7F8F9;"));
    auto* tabs = new QVBoxLayout(column);
    tabs->addStretch(1);
    // These are text table keys, not captions, so Utils::loadJSON has to succeed before this
    // function runs; main sees to that. The loop below counts to five by hand and must change with
    // the array.
    const char* keys[] = {"souye", "shequ", "fuli", "bangd", "apwd"};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(Utils::txt(QString::fromLatin1(keys[i])));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(i == 0 ? QStringLiteral("color: #F64A52; font-size: 12px;")
                                    : QStringLiteral("color: #1F1F1F; font-size: 12px;"));
        tabs->addWidget(label);
        tabs->addSpacing(30);
    }
    tabs->addStretch(1);
    row->addWidget(column);
    auto* split = new SplitView;
    auto* page = new QWidget;
    auto* lines = new QVBoxLayout(page);
    lines->setContentsMargins(13, 20, 13, 20);
    for (int i = 0; i < 6; ++i) {
        auto* card =
            new QLabel(QStringLiteral("冬日片单 · 十二月精选纪录片，一次看个够 (%1)").arg(i + 1));
        card->setFixedHeight(90);
        card->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 8px; "
                                           "padding-left: 16px; color: #1F1F1F; font-size: 15px;"));
        lines->addWidget(card);
    }
    lines->addStretch(1);
    split->push(page);
    row->addWidget(split, 1);
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The argument count is tested first, so argv[1] and argv[2] exist when they are read below.
    if (argc < 3 || !Utils::loadJSON())
        return 2;
    const QString which = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    StandinServer::Options options;
    options.lines = 1;
    auto server = startServer(options);
    QTemporaryDir dir;
    auto box = openSettingsBox(dir);
    if (!server || !box)
        return 3;
    AppGlobal::currentLine = q(server->lineUrl(0));
    // The advert picture comes through the picture pipeline and its cache box.
    if (!WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount())))
        return 3;
    auto images = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                              KvBox::OnCorrupt::RebuildEmpty);
    // A borrowed pointer: images keeps ownership and lives until main returns, after the event
    // loop has ended.
    AppGlobal::imageCacheBox = images.get();

    QWidget* window = shellLook();
    OverlayLayer::instance().install(window);
    window->show();

    reqConfig(window, [&](std::optional<ResponseModel<ConfigModel>> reply) {
        // One check serves all three modes: versionMsg is dereferenced for update and announce,
        // and pop_ads.at(0) needs a non-empty list. A reply lacking either ends the run with 4,
        // even if the chosen pop-up would not use it.
        if (!reply || !reply->data.versionMsg || reply->data.pop_ads.isEmpty()) {
            app.exit(4);
            return;
        }
        const ConfigModel& config = reply->data;
        // Any word other than update or advert falls through to the announcement.
        if (which == u"update")
            UpdateSysAlert::showUpdateAlert({}, {}, {}, false, {}, config.versionMsg->tips);
        else if (which == u"advert")
            UpdateSysAlert::showAvtivetysAlert(config.pop_ads.at(0), {});
        else
            UpdateSysAlert::showAnnounceAlert({}, {}, config.versionMsg->message);
        // Waits 2.5 seconds so the pop-up can be drawn before the capture. The references held by
        // the lambda stay valid because main's locals outlive app.exec().
        QTimer::singleShot(2500, &app, [&] {
            // Blocks the event loop until import ends. A program that cannot start or crashes
            // gives a negative result, which also becomes exit code 5.
            const int rc = QProcess::execute(QStringLiteral("import"), {"-window", "root", out});
            app.exit(rc == 0 ? 0 : 5);
        });
    });
    const int rc = app.exec();
    // The window goes while the application, the image box and the server still exist, since those
    // locals are destroyed only when main returns.
    delete window;
    return rc;
}
