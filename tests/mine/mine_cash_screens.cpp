// Screenshots of the creator's money screens against the stand-in, grabbed from the window into
// PNG files (not a test). Run under xvfb-run:  mine_cash_screens DIR
// It starts the real shell with the program's pages, logs the demo creator in and opens the
// withdrawal page with an amount typed, the accounts with a card dragged open, the withdrawal
// records, the contribution income, the club prices and the creator information.
#include "api/user_api.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_bankcard_list_page.h"
#include "mine/mine_subscript_set_page.h"
#include "mine/mine_swipe_row.h"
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
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace NetTest;
using namespace ScreenShots;

namespace {

void dragOpen(MineSwipeRow* row) {
    // On a row 400 wide the press lands at x 300, the moves go to 260, 220, 180, 140 and 100, and
    // the release repeats 100, so half the width is travelled with no jump at the end.
    const QPoint start(row->width() * 3 / 4, row->height() / 2);
    const auto send = [row](QEvent::Type type, QPoint at, Qt::MouseButton button,
                            Qt::MouseButtons buttons) {
        // Delivered straight to the row, whatever lies under the real pointer; sendEvent returns
        // after delivery, so the event can live on the stack.
        QMouseEvent event(type, at, row->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own but reports the left one as held, which tells a drag from
    // hovering.
    for (int step = 1; step <= 5; ++step)
        send(QEvent::MouseMove, start - QPoint(row->width() * step / 10, 0), Qt::NoButton,
             Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start - QPoint(row->width() / 2, 0), Qt::LeftButton,
         Qt::NoButton);
}

} // namespace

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
    const auto creator = server->users().byUsername("chen_mo");
    const QString token = q(server->users().startSession((*creator)["uid"].get<long long>()));
    // The token has to be in the box and in the global before showShell, so that the shell starts
    // with the session in place.
    VexaToken::write(box.get(), token);
    AppGlobal::userToken = token;
    wireProgram();

    const ScreenShots::ShellWindow shown = ScreenShots::showShell();
    QWidget* window = shown.window;
    IndexPage* shell = shown.shell;

    const auto selectMine = [shell, window] {
        for (AlertOverlay* overlay : AlertOverlay::openOn(window))
            overlay->close();
        if (auto* main = shell->findChild<MainPage*>())
            main->select(IndexPage::kMineTab);
    };
    const auto open = [shell](const QString& route) {
        GoSplitRouters::prepJumpRoute(shell->splitView(), route);
    };
    // The delays are waits between steps, not times since the start: the last entry has 200 and
    // quits, which would otherwise come before the first picture.
    schedule({
        {4000, selectMine},
        {1500, [&] { open(QStringLiteral("/mineagentocashpage/0")); }},
        {2500,
         [&] {
             if (auto* cash = topState<MineAgenToCashPageState>(shell))
                 cash->amountField()->setText(QStringLiteral("150"));
         }},
        {500, [&] { save(window, out + QStringLiteral("/cash-withdraw.png")); }},
        {100, [&] { open(QStringLiteral("/minebankcardlistpage")); }},
        {2500,
         [&] {
             if (auto* accounts = topState<MineBankcardListPageState>(shell)) {
                 // The second account is chosen and the first row dragged, so one picture shows
                 // both.
                 accounts->choose(1);
                 // The rows are read when the timer fires, so the drag gets a row the page holds
                 // then. Keep the 300 ms below the 1000 ms wait of the next save.
                 QTimer::singleShot(300, qApp, [accounts] {
                     if (!accounts->rows().isEmpty())
                         dragOpen(accounts->rows().first());
                 });
             }
         }},
        {1000, [&] { save(window, out + QStringLiteral("/cash-accounts.png")); }},
        {100,
         [&] {
             if (auto* accounts = topState<MineBankcardListPageState>(shell))
                 accounts->showAddBankCardView();
         }},
        {800, [&] { save(window, out + QStringLiteral("/cash-account-add.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minecashrecordpage")); }},
        {2500, [&] { save(window, out + QStringLiteral("/cash-records.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/mineearnlistpage")); }},
        {2500, [&] { save(window, out + QStringLiteral("/cash-earn.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minecontributionincomepage")); }},
        {3000, [&] { save(window, out + QStringLiteral("/cash-contribution-income.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minesubscriptsetpage")); }},
        {1500,
         [&] {
             if (auto* club = topState<MineSubscriptSetPageState>(shell)) {
                 // setText skips a field's validator but obeys its maximum length. The prices are
                 // only typed; no step submits them.
                 club->field(0)->setText(QStringLiteral("30"));
                 club->field(1)->setText(QStringLiteral("80"));
                 club->field(2)->setText(QStringLiteral("1234567890"));
             }
         }},
        {500, [&] { save(window, out + QStringLiteral("/cash-club-prices.png")); }},
        {100, [&] { selectMine(); }},
        {800, [&] { open(QStringLiteral("/minebloggerpage")); }},
        {3000, [&] { save(window, out + QStringLiteral("/cash-blogger.png")); }},
        {200, [&] { app.exit(0); }},
    });
    const int rc = app.exec();
    // The window must go before the stage and the QApplication, which are destroyed when main
    // returns.
    delete window;
    return rc;
}
