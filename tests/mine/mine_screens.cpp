// Screenshots of the personal centre against the stand-in, grabbed from the window into PNG
// files (not a test). Run under xvfb-run:  mine_screens DIR
// It starts the real shell with the program's pages, opens the mine tab as a guest, the login
// page, logs a VIP user in, and opens the settings, the e-mail editor with its countdown and the
// invitation page; then registers an account and prints what the clipboard holds.
#include "mine/mine_login_page.h"
#include "mine/mine_update_page.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/dialog_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/base_widget.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace NetTest;
using namespace ScreenShots;

// Starts without writing any token, so the first pictures show a guest, and then logs in and
// registers through the login page's own fields and methods. The steps run one after another in
// the event loop and build on each other: the settings and the e-mail editor come after the login,
// and the dialog to confirm comes from the registration. Between pages selectMine clears popups
// and goes back to the mine tab.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The argument is tested first, so loadJSON does not run without a directory; both failures
    // end with 2, and a stage that does not start ends with 3.
    if (argc < 2 || !Utils::loadJSON())
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    ScreenShots::Stage stage;
    if (!stage.start())
        return 3;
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
    // Many steps capture main's locals by reference, which holds because app.exec() below keeps
    // main from returning while they run.
    schedule({
        {4000, selectMine},
        {2500, [&] { save(window, out + QStringLiteral("/mine-guest.png")); }},
        {100, [&] { open(QStringLiteral("/mineloginpage")); }},
        {1500, [&] { save(window, out + QStringLiteral("/login.png")); }},
        {100,
         [&] {
             if (auto* login = topState<MineLoginPageState>(shell)) {
                 login->accountField()->setText(QStringLiteral("linxiaoyu"));
                 login->passwordField()->setText(QStringLiteral("orvane123"));
                 // Only starts the login; the 3500 ms before the next picture leave time for the
                 // reply.
                 login->userLogin();
             }
         }},
        {3500, [&] { save(window, out + QStringLiteral("/mine-vip.png")); }},
        {100, [&] { open(QStringLiteral("/minesetpage")); }},
        {2000, [&] { save(window, out + QStringLiteral("/settings.png")); }},
        {100, [&] { open(QStringLiteral("/mineupdatepage/email/邮箱")); }},
        {800,
         [&] {
             // A null state skips the step and the run goes on, so a wrong page shows up in the
             // picture and not in the exit code.
             if (auto* editor = topState<MineUpdatePageState>(shell)) {
                 editor->mainField()->setText(QStringLiteral("lin.new@orvane.net"));
                 editor->sendCode();
             }
         }},
        {3500, [&] { save(window, out + QStringLiteral("/email-countdown.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minesharepage")); }},
        {2500, [&] { save(window, out + QStringLiteral("/share.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/mineloginpage")); }},
        {1000,
         [&] {
             if (auto* login = topState<MineLoginPageState>(shell)) {
                 login->accountField()->setText(QStringLiteral("screens2025"));
                 login->passwordField()->setText(QStringLiteral("demo2025pw"));
                 login->userRegister();
             }
         }},
        {3000, [&] { save(window, out + QStringLiteral("/register-dialog.png")); }},
        {100,
         [&] {
             // Without an open dialog nothing is confirmed, and the later pictures and clipboard
             // lines are still produced.
             if (DialogOverlay* dialog = OverlayLayer::instance().topDialog())
                 dialog->confirm();
         }},
        {2500,
         [&] {
             save(window, out + QStringLiteral("/register-done.png"));
             // Read 2500 ms after the confirmation, so it shows what the registration left there.
             const QString clip = QGuiApplication::clipboard()->text();
             qInfo("clipboard: %s", qPrintable(clip));
             // A plain substring test against the text typed into the password field above; change
             // both together.
             qInfo("clipboard holds the password: %s",
                   clip.contains(QStringLiteral("demo2025pw")) ? "yes" : "no");
         }},
        {2000, [&] { save(window, out + QStringLiteral("/mine-after-register.png")); }},
        {200, [&] { app.exit(0); }},
    });
    const int rc = app.exec();
    delete window;
    return rc;
}
