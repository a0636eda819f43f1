// Screenshots of the personal centre's lists and of another user's centre against the
// stand-in, grabbed from the window into PNG files (not a test). Run under xvfb-run:
//   peer_screens DIR
// As lin_xiaoyu: another user's centre, the follows, the favourites' two tabs and the replied
// comments; as chen_mo: my community and my contributions in each of their tabs.
#include "api/user_api.h"
#include "mine/mine_collect_page.h"
#include "mine/mine_contribution_page.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/base_widget.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/gen_custom_nav.h"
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

// Takes two users through their lists in one run by swapping the session while the shell stays
// open. The first login happens before the shell is built, the second as a step between two pages,
// both through the same lambda. Small factories (shot, collectTab, contributionTab) return the
// steps, so the schedule reads as a list of routes, tabs and file names.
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
    wireProgram();

    // Replaces the token in the box and in the global, then requests the user's data again; the
    // reply comes later and its callback does nothing. No logout comes before a second call.
    const auto logIn = [&](long long uid) {
        const QString token = q(server->users().startSession(uid));
        VexaToken::write(box.get(), token);
        AppGlobal::userToken = token;
        reqUserInfo(qApp, [](auto) {});
    };

    logIn(1001);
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
    const auto shot = [&](const char* name) {
        // The name is copied because the parameter is gone once shot returns, while the rest
        // refers to main's locals. The copy is just a pointer, so pass string literals.
        return [&, name] { save(window, out + QLatin1Char('/') + QLatin1String(name)); };
    };
    const auto collectTab = [&](int index) {
        // The index is copied for the same reason; by reference it would dangle when the step
        // runs.
        return [&, index] {
            if (auto* state = topState<MineCollectPageState>(shell))
                state->nav()->select(index);
        };
    };
    const auto contributionTab = [&](int index) {
        return [&, index] {
            if (auto* state = topState<MineContributionPageState>(shell))
                state->nav()->select(index);
        };
    };
    // The first tab of each tabbed page is saved as it opens, so only the tabs from index 1 on
    // need a select step. After logIn(1002) the 1500 ms wait gives the new user's data time to
    // arrive before the mine tab is selected; shortening it risks pictures of the previous user.
    schedule({
        {4500, selectMine},
        {800, [&] { open(QStringLiteral("/mineotherusercenter/81004")); }},
        {3000, shot("other-user-centre.png")},
        {100, selectMine},
        {800, [&] { open(QStringLiteral("/minefollowpage")); }},
        {2500, shot("follows.png")},
        {100, selectMine},
        {800, [&] { open(QStringLiteral("/minesubscribepage")); }},
        {2000, shot("subscriptions.png")},
        {100, selectMine},
        {800, [&] { open(QStringLiteral("/minecollectpage")); }},
        {2500, shot("favourites-articles.png")},
        {100, collectTab(1)},
        {2000, shot("favourites-posts.png")},
        {100, selectMine},
        {800, [&] { open(QStringLiteral("/minerepliedcomments_page")); }},
        {2500, shot("replied-comments.png")},
        {100, selectMine},
        {1500, shot("mine-after-replies.png")},
        {100, [&] { logIn(1002); }},
        {1500, selectMine},
        {800, [&] { open(QStringLiteral("/minecommunitypage")); }},
        {3000, shot("my-community.png")},
        {100, selectMine},
        {800, [&] { open(QStringLiteral("/minecontributionpage")); }},
        {2500, shot("contributions-published.png")},
        {100, contributionTab(1)},
        {1500, shot("contributions-release.png")},
        {100, contributionTab(2)},
        {1500, shot("contributions-review.png")},
        {100, contributionTab(3)},
        {1500, shot("contributions-rejected.png")},
        {200, [&] { app.exit(0); }},
    });
    const int rc = app.exec();
    // Deleted once the loop has ended and while the QApplication still exists, as widgets require.
    delete window;
    return rc;
}
