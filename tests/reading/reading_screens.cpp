// Screenshots of the reading screens in the tab shell against the stand-in, grabbed from the
// window into PNG files (not a test). Run under xvfb-run:
//   reading_screens home DIR     the home tab on its first category, after its pictures came
//   reading_screens past DIR     the archive tab: the rankings, then the history
#include "home/home_label_page.h"
#include "home/home_page.h"
#include "home/home_search_page.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "past/past_page.h"
#include "routing/go_split_routers.h"
#include "screen_shots.h"
#include "shell/gen_custom_nav.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace NetTest;
using namespace ScreenShots;

// Registers page factories, shows the shell and runs a timed list of steps that saves pictures
// from inside the event loop. The first argument picks the list and the second is the directory
// the PNG paths are built on. Each list ends by leaving the event loop with 0, which becomes the
// exit status; 2 means bad arguments or text that failed to load, 3 a stage that did not start.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || !Utils::loadJSON())
        return 2;
    const QString which = QString::fromLocal8Bit(argv[1]);
    const QString dirOut = QString::fromLocal8Bit(argv[2]);

    ScreenShots::Stage stage;
    if (!stage.start())
        return 3;

    // The tab numbers are the ones the shell selects by: 3 here is the tab that select(3) opens
    // below.
    IndexPage::registerTabPage(0, [] { return new HomePage(); });
    IndexPage::registerTabPage(3, [] { return new PastPage(false); });
    GoSplitRouters::registerPage(QStringLiteral("homesearchpage"),
                                 [](const QStringList&) -> QWidget* { return new HomeSearchPage; });
    GoSplitRouters::registerPage(QStringLiteral("homelabelpage"),
                                 [](const QStringList& args) -> QWidget* {
                                     // Needs at least two arguments in the route, since at() does
                                     // not allow an index out of range.
                                     return new HomeLabelPage(args.at(0), args.at(1));
                                 });

    QWidget* window = ScreenShots::showShell().window;

    if (which == u"home") {
        // Each delay counts from the step before it, so the picture is taken at about 8000 and the
        // exit comes at about 8100.
        schedule({{4000, [&] { closePopups(window); }},
                  {4000, [&] { save(window, dirOut + QStringLiteral("/home.png")); }},
                  {100, [&] { app.exit(0); }}});
    } else if (which == u"past") {
        schedule({{4000, [&] { closePopups(window); }},
                  {200,
                   [&] {
                       if (auto* main = window->findChild<MainPage*>())
                           main->select(3);
                   }},
                  {3000, [&] { save(window, dirOut + QStringLiteral("/past-rank.png")); }},
                  {100,
                   [&] {
                       // Looked up only when the step runs, after the tab was selected; if no such
                       // page exists, the step does nothing and the next picture is still taken.
                       if (auto* past = window->findChild<PastPage*>())
                           past->nav()->select(1);
                   }},
                  {2500, [&] { save(window, dirOut + QStringLiteral("/past-history.png")); }},
                  {100, [&] { app.exit(0); }}});
    } else {
        return 2;
    }
    const int rc = app.exec();
    // Deleted only after the event loop has ended, because the steps hold the window by reference.
    delete window;
    return rc;
}
