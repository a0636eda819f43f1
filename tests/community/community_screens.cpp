// Screenshots of the community and welfare tabs against the stand-in, grabbed from the window
// into PNG files (not a test). Run under xvfb-run:  community_screens DIR
// It starts the real shell with the program's pages, opens the community tab on its current
// tab, a topic page, the posting rules, and the welfare tab's rows and grid; it also writes the
// stand-in's request log of the community and welfare calls to DIR/requests.jsonl.
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/gen_custom_nav.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"
#include "welfare/welfare_page.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace NetTest;
using namespace ScreenShots;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || !Utils::loadJSON())
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    ScreenShots::Stage stage;
    if (!stage.start())
        return 3;
    const auto& server = stage.server;
    wireProgram();

    const ScreenShots::ShellWindow shown = ScreenShots::showShell();
    QWidget* window = shown.window;
    IndexPage* shell = shown.shell;

    const auto selectTab = [shell, window](int tab) {
        closePopups(window);
        if (auto* main = shell->findChild<MainPage*>())
            main->select(tab);
    };
    const auto open = [shell](const QString& route) {
        GoSplitRouters::prepJumpRoute(shell->splitView(), route);
    };
    schedule({
        {4000, [&] { selectTab(IndexPage::kCommunityTab); }},
        {4000, [&] { save(window, out + QStringLiteral("/community.png")); }},
        {100, [&] { open(QStringLiteral("/communitytopicdetailpage/101")); }},
        {3500, [&] { save(window, out + QStringLiteral("/topic.png")); }},
        {100, [&] { open(QStringLiteral("/communityrulepage")); }},
        {1500, [&] { save(window, out + QStringLiteral("/rules.png")); }},
        {100, [&] { selectTab(2); }},
        {3500, [&] { save(window, out + QStringLiteral("/welfare-rows.png")); }},
        {100,
         [&] {
             if (auto* welfare = shell->findChild<WelfarePage*>(); welfare && welfare->nav())
                 welfare->nav()->tapTitle(1);
         }},
        {3500, [&] { save(window, out + QStringLiteral("/welfare-grid.png")); }},
        {200,
         [&] {
             QFile log(out + QStringLiteral("/requests.jsonl"));
             if (log.open(QIODevice::WriteOnly)) {
                 for (const Json& entry : server->log().entries()) {
                     const std::string path = entry.value("path", std::string());
                     if (path.rfind("/api/community/", 0) == 0 || path.rfind("/api/app/", 0) == 0)
                         log.write(
                             QByteArray::fromStdString(RequestLog::masked(entry).dump() + "\n"));
                 }
             }
             app.exit(0);
         }},
    });
    const int rc = app.exec();
    delete window;
    return rc;
}
