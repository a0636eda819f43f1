// Screenshots of the purchase and service pages of the personal centre against the stand-in,
// grabbed from the window into PNG files (not a test). Run under xvfb-run:  pay_screens DIR
// It starts the real shell with the program's pages, opens the VIP centre as a guest (with the
// login strip), logs chen_mo in, and opens the VIP centre with the payment sheet over a product,
// the coin centre, the coin order records, the service chat, the common questions and the official
// groups.
#include "api/user_api.h"
#include "mine/mine_gold_center_page.h"
#include "mine/mine_pay_sheet.h"
#include "mine/mine_vip_center_page.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/base_widget.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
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
    const auto& box = stage.box;
    const auto user = server->users().byUsername("chen_mo");
    const QString token = q(server->users().startSession((*user)["uid"].get<long long>()));
    wireProgram();

    const ScreenShots::ShellWindow shown = ScreenShots::showShell();
    QWidget* window = shown.window;
    IndexPage* shell = shown.shell;

    const auto selectMine = [shell, window] {
        closePopups(window);
        if (auto* main = shell->findChild<MainPage*>())
            main->select(IndexPage::kMineTab);
    };
    const auto open = [shell](const QString& route) {
        GoSplitRouters::prepJumpRoute(shell->splitView(), route);
    };
    const auto closeSheet = [window] {
        if (auto* sheet = window->findChild<MinePaySheet*>())
            sheet->close();
    };
    schedule({
        {4000, selectMine},
        {800, [&] { open(QStringLiteral("/minevipcenterpage")); }},
        {3000, [&] { save(window, out + QStringLiteral("/vip-centre-guest.png")); }},
        {100,
         [&] {
             VexaToken::write(box.get(), token);
             AppGlobal::userToken = token;
             reqUserInfo(qApp, {});
         }},
        {800, [&] { selectMine(); }},
        {1500, [&] { open(QStringLiteral("/minevipcenterpage")); }},
        {3000, [&] { save(window, out + QStringLiteral("/vip-centre.png")); }},
        {100,
         [&] {
             if (auto* vip = topState<MineVIPCenterPageState>(shell)) {
                 vip->selectProduct(1);
                 vip->pay();
             }
         }},
        {1200, [&] { save(window, out + QStringLiteral("/pay-sheet.png")); }},
        {100, closeSheet},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minegoldcenterpage")); }},
        {2500, [&] { save(window, out + QStringLiteral("/coin-centre.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minevrecordpage/2")); }},
        {2000, [&] { save(window, out + QStringLiteral("/order-records.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/mineconsumptionpage")); }},
        {2000, [&] { save(window, out + QStringLiteral("/coin-spending.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/mineservicepage")); }},
        {3000, [&] { save(window, out + QStringLiteral("/service-chat.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minenorquestionpage")); }},
        {1500, [&] { save(window, out + QStringLiteral("/faq.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minegroupspage")); }},
        {2000, [&] { save(window, out + QStringLiteral("/groups.png")); }},
        {200, [&] { app.exit(0); }},
    });
    const int rc = app.exec();
    delete window;
    return rc;
}
