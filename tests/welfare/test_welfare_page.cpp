// The welfare tab against the stand-in: the categories and their layouts, the cursor of the
// app lists, a failed later page, and what a tap on an app does.
#include "community_test_support.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "shell/gen_custom_nav.h"
#include "welfare/welfare_app_delegate.h"
#include "welfare/welfare_page.h"
#include "welfare/welfare_rec_apps.h"

#include <QListView>
#include <QPointer>
#include <QScrollBar>

using CommunityTest::Fixture;
using CommunityTest::pagesOf;
using CommunityTest::paramsOf;
using Shown = WelfareRecApps::Shown;

namespace {

constexpr const char* kApps = "/api/app/list";

QScrollBar* barOf(const WelfareRecApps* apps) {
    return apps->listView()->verticalScrollBar();
}

} // namespace

class TestWelfarePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void recommendedCategoryName_data();
    void recommendedCategoryName();
    void categoriesWithRowsAndGrids();
    void cursorGoesOnThroughRefreshAndPages();
    void draggingToTheEndAsksEachPageOnceAndStops();
    void doubleClickOnTheRetrySendsOneRequest();
    void doubleClickOnTheCategoriesRetryOpensNoApp();
    void laterPageFailureShowsErrorAndRetryAsksThatPage();
    void headerScrollsAwayWithTheTiles();
    void categoryKeepsItsListAndPlace();
    void emptyCategoryShowsThePlaceholderAlone();
    void tapReportsTheClickAndOpensTheAddress();
    void appWithoutReportKeysOpensWithoutReport();

private:
    // A list on screen that does not fill its view loads its next page by itself; a list the
    // test pages itself is made without showing it.
    WelfareRecApps* showApps(qint64 id, bool rows, const Json& banner = Json::array(),
                             bool shown = true) {
        auto* apps = new WelfareRecApps(id, rows, banner);
        // A list that is not shown has no parent, so m_held owns it until cleanup(). A shown list
        // goes to the fixture instead, and m_held must stay empty or the list would have two
        // owners.
        m_held.reset(shown ? nullptr : apps);
        if (shown)
            m_fx.show(apps);
        // The macro leaves its function with a bare return when it times out, which does not
        // compile in a function returning a pointer, hence the void lambda. After a timeout the
        // list is still returned and the failure is on record.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!apps->isLoading() || apps->hasNetError(), 10000); }();
        return apps;
    }

    Fixture m_fx;
    std::unique_ptr<QWidget> m_held;
};

void TestWelfarePage::initTestCase() {
    // When this check fails, Qt Test skips the test functions altogether.
    QVERIFY(m_fx.start(1));
}

void TestWelfarePage::init() {
    m_fx.reset();
    AppGlobal::currentLine = CommunityTest::q(m_fx.server->lineUrl(0));
    QVERIFY(CommunityTest::loadConfig(m_fx, this));
    // Cleared last, so that requests made while the config loads do not count in the numbers the
    // tests compare.
    m_fx.server->log().clear();
}

void TestWelfarePage::cleanup() {
    // Runs after a failed test too, so an off-screen list does not live on into the next init().
    m_held.reset();
}

void TestWelfarePage::cleanupTestCase() {
    m_fx.stop();
}

void TestWelfarePage::recommendedCategoryName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rows");
    QTest::newRow("tj") << Utils::txt(QStringLiteral("tj")) << true;
    QTest::newRow("other") << QStringLiteral("工具") << false;
    // The match is exact: the right name with one blank after it already gets the grid.
    QTest::newRow("tj with a blank") << Utils::txt(QStringLiteral("tj")) + u' ' << false;
    QTest::newRow("empty") << QString() << false;
}

void TestWelfarePage::recommendedCategoryName() {
    QFETCH(QString, name);
    QFETCH(bool, rows);
    QCOMPARE(WelfarePage::isRecommend(name), rows);
}

void TestWelfarePage::categoriesWithRowsAndGrids() {
    auto* page = new WelfarePage(false);
    m_fx.show(page);
    // nav() is null until the categories have been answered, so nothing below may touch it before
    // this wait.
    QTRY_VERIFY_WITH_TIMEOUT(page->nav(), 10000);
    QCOMPARE(page->current(), page->nav());
    QCOMPARE(page->nav()->titles(), QStringList({"推荐", "工具", "影音", "阅读", "游戏"}));
    QCOMPARE(m_fx.requests("/api/app/index").size(), size_t(1));

    // Only the selected category asks for its apps.
    WelfareRecApps* recommended = page->appsPage(0);
    QVERIFY(recommended);
    QVERIFY(!page->appsPage(1));
    QVERIFY(recommended->isRecommend());
    QTRY_COMPARE_WITH_TIMEOUT(recommended->shown(), Shown::Rows, 10000);
    // A lower bound only: a page brings 15 apps, but a visible list with room left fetches the
    // next page by itself and may already hold more.
    QVERIFY(recommended->apps().size() >= 15);
    QVERIFY(recommended->bannerView());
    QCOMPARE(recommended->listView()->flow(), QListView::TopToBottom);

    page->nav()->tapTitle(1);
    QTRY_VERIFY(page->appsPage(1));
    WelfareRecApps* tools = page->appsPage(1);
    QVERIFY(!tools->isRecommend());
    // Rows is reported for the grid as well. It says that apps are on show, not how they are laid
    // out; isRecommend() tells the layouts apart.
    QTRY_COMPARE_WITH_TIMEOUT(tools->shown(), Shown::Rows, 10000);
    QVERIFY(tools->bannerView());
    // Seven tiles to a line, under the banner's row.
    RefreshListView* view = tools->listView();
    QTRY_VERIFY(view->isVisible());
    // There must be a tile beyond the first line, or the index kColumns used below would not
    // exist.
    QVERIFY(tools->apps().size() > WelfareAppDelegate::kColumns);
    // The model's row is the number of the app, not the line on screen: with seven columns, row 7
    // is the first tile of the second line.
    const auto rectOf = [view](int row) { return view->visualRect(view->model()->index(row, 0)); };
    // Under the banner and the space above the grid.
    QTRY_VERIFY(view->headerExtent() > tools->bannerView()->height());
    const int firstTop = rectOf(0).top();
    QCOMPARE(firstTop, view->headerExtent());
    for (int i = 0; i < WelfareAppDelegate::kColumns; ++i) {
        QCOMPARE(rectOf(i).top(), firstTop);
        // QRect::right() is the last pixel inside the rectangle, so + 1 means no gap and no
        // overlap: a tile from 0 with width 100 has right() 99 and its neighbour starts at 100.
        if (i > 0)
            QCOMPARE(rectOf(i).left(), rectOf(i - 1).right() + 1);
    }
    QCOMPARE(rectOf(WelfareAppDelegate::kColumns).top(), rectOf(0).bottom() + 1);
    QCOMPARE(rectOf(WelfareAppDelegate::kColumns).left(), 0);
    // A tap lands on the tile under it.
    QCOMPARE(view->indexAt(rectOf(3).center()).row(), 3);
    QCOMPARE(view->indexAt(rectOf(WelfareAppDelegate::kColumns + 2).center()).row(),
             WelfareAppDelegate::kColumns + 2);
    const QRect tile = rectOf(0);
    // The height may differ from the one the ratio gives by less than a fifth of itself: for a
    // tile 100 high, the computed value must lie between 80 and 120.
    QVERIFY(std::abs(tile.height() - tile.width() / WelfareAppDelegate::kTileRatio) <
            tile.height() * 0.2);

    // Back on the first category: its page and its list were kept, nothing asked again.
    page->nav()->tapTitle(0);
    QCOMPARE(page->appsPage(0), recommended);
    QVERIFY(recommended->apps().size() >= 15);
    // Only first pages are counted, since a visible list may go on to later pages by itself. Two
    // opened categories make two; a third would mean that going back had loaded the list again.
    int firstPages = 0;
    for (const Json& asked : paramsOf(m_fx, kApps))
        firstPages += asked["page"] == Json(1) ? 1 : 0;
    QCOMPARE(firstPages, 2);
}

void TestWelfarePage::cursorGoesOnThroughRefreshAndPages() {
    // Off screen, the list loads no page by itself.
    WelfareRecApps* apps = showApps(1, true, Json::array({{{"url_str", "x"}}}), false);
    QCOMPARE(apps->shown(), Shown::Rows);
    QCOMPARE(apps->cursor(), QStringLiteral("c1"));
    PullRefreshBase* pull = apps->container()->container();
    apps->container()->callRefresh();
    // Checked right after callRefresh(), before the event loop can deliver the answer: the banner
    // stands still while the refresh runs and moves again once the header has left Running.
    QVERIFY(!apps->bannerAutoplay());
    QTRY_VERIFY_WITH_TIMEOUT(pull->headerState() != PullState::Running, 10000);
    QVERIFY(apps->bannerAutoplay());
    bool more = false;
    apps->list()->loadMore([&](bool) { more = true; });
    QTRY_VERIFY_WITH_TIMEOUT(more, 10000);
    QCOMPARE(apps->cursor(), QStringLiteral("c2"));

    const std::vector<Json> asked = paramsOf(m_fx, kApps);
    QCOMPARE(asked.size(), size_t(3));
    // Page and cursor of each request in order: the first load has no cursor yet, the refresh asks
    // page 1 again but sends the c1 it got, and page 2 still goes out with c1. The c2 checked
    // above comes from the answer to page 2.
    const std::vector<std::pair<int, std::string>> expected = {{1, ""}, {1, "c1"}, {2, "c1"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(asked[i]["page"], Json(expected[i].first));
        // Without a cursor the key is still sent, as an empty string and not as null.
        QVERIFY(asked[i]["last_ix"].is_string());
        QCOMPARE(asked[i]["last_ix"], Json(expected[i].second));
        QCOMPARE(asked[i]["limit"], Json(15));
        QCOMPARE(asked[i]["id"], Json(1));
    }
    // 15 from the refreshed first page and 3 from the second. Had the refresh appended instead of
    // replaced, there would be 33.
    QCOMPARE(apps->apps().size(), 18);
}

void TestWelfarePage::draggingToTheEndAsksEachPageOnceAndStops() {
    // Eighteen apps: page 2 brings three, page 3 none and ends the list.
    WelfareRecApps* apps = showApps(1, true);
    PullRefreshBase* pull = apps->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(apps),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    QCOMPARE(pagesOf(m_fx, kApps), std::vector<int>({1, 2, 3}));
    // Further drags at the end must ask nothing; each pause leaves time for a stray request to
    // reach the log before the pages are compared again.
    for (int i = 0; i < 3; ++i) {
        CommunityTest::dragToEnd(barOf(apps));
        QTest::qWait(100);
    }
    QCOMPARE(pagesOf(m_fx, kApps), std::vector<int>({1, 2, 3}));
    QCOMPARE(apps->apps().size(), 18);
    QVERIFY(apps->list()->isNoMore());
}

void TestWelfarePage::doubleClickOnTheRetrySendsOneRequest() {
    // Set before the list is made, because showing it sends the first request. The fault is used
    // up by that request, so the retry gets a real answer.
    m_fx.server->faults().set(kApps, *Fault::parse("http502,times:1"));
    WelfareRecApps* apps = showApps(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(apps->shown(), Shown::Error, 10000);
    QWidget* retry = apps->listWidget()->current();
    CommunityTest::doubleClick(retry);
    // Still the error view right after both clicks: the retry is under way, and the second click
    // must not start another.
    QCOMPARE(apps->shown(), Shown::Error);
    QTRY_COMPARE_WITH_TIMEOUT(apps->shown(), Shown::Rows, 10000);
    // Leaves time for a second retry to show up in the log, if one was sent.
    QTest::qWait(100);
    // Page 1 twice: the failed one and one retry (a list that does not fill the view goes on).
    const std::vector<int> pages = pagesOf(m_fx, kApps);
    QCOMPARE(std::count(pages.begin(), pages.end(), 1), 2);
}

// The categories' retry answered before the second click of a double click: the apps that came
// under the pointer open nothing, and the categories are asked once more, not twice.
void TestWelfarePage::doubleClickOnTheCategoriesRetryOpensNoApp() {
    m_fx.server->faults().set("/api/app/index", *Fault::parse("http502,times:1"));
    auto* page = new WelfarePage(false);
    m_fx.show(page);
    // The error view is there from the start, found by its object name, and becomes visible once
    // the request has failed.
    auto* retry = page->findChild<QWidget*>(QStringLiteral("welfareCategoriesError"));
    QVERIFY(retry);
    QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible(), 10000);
    QWidget* window = retry->window();
    // Kept in window coordinates, because the second click must hit the same spot after the retry
    // view has given way to the apps.
    const QPoint at = retry->mapTo(window, retry->rect().center());
    // Each event to the widget under the pointer at its time.
    const auto under = [&] {
        // QTest sends an event to the widget it is given without looking at what lies there, so
        // the target is looked up anew for each click. childAt() gives null where no child lies,
        // and then the window itself takes the event.
        QWidget* w = window->childAt(at);
        return w ? w : window;
    };
    QWidget* first = under();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->mapFrom(window, at));
    // Holds the second click back until the apps are on screen, which is the order of events this
    // test is about.
    QTRY_VERIFY_WITH_TIMEOUT(
        page->nav() && page->appsPage(0) && page->appsPage(0)->shown() == Shown::Rows, 10000);
    QWidget* second = under();
    QTest::mouseDClick(second, Qt::LeftButton, {}, second->mapFrom(window, at));
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->mapFrom(window, at));
    QCOMPARE(m_fx.opened, QList<QUrl>());
    QCOMPARE(m_fx.requests("/api/app/index").size(), size_t(2));
}

void TestWelfarePage::laterPageFailureShowsErrorAndRetryAsksThatPage() {
    // Unlike a fault with times:1, this one stays until clearAll(), and it leaves page 1 alone.
    m_fx.server->faults().set(kApps, *Fault::parse("http502,page:2"));
    WelfareRecApps* apps = showApps(1, true);
    // The rows are measured as they come, so the end is dragged to until page 2 has failed.
    QVERIFY(CommunityTest::dragUntil(
        barOf(apps), [apps] { return apps->shown() == Shown::Error; }, 60));
    // The error view in place of the whole list, the apps loaded before included.
    QCOMPARE(apps->list()->page(), 1);
    QCOMPARE(apps->apps().size(), 15);
    // Must come before the tap, or the retry would run into the same fault.
    m_fx.server->faults().clearAll();
    ShellTest::tap(apps->listWidget()->current());
    // The error view stays until the answer.
    QCOMPARE(apps->shown(), Shown::Error);
    QTRY_COMPARE_WITH_TIMEOUT(apps->shown(), Shown::Rows, 10000);
    QCOMPARE(apps->apps().size(), 18);
    const std::vector<Json> asked = paramsOf(m_fx, kApps);
    QVERIFY(asked.size() >= 3);
    // Index 0 is page 1, index 1 the failed page 2 and index 2 the retry. The failure left the
    // cursor at c1, so the retry repeats the same request.
    QCOMPARE(asked[2]["page"], Json(2));
    QCOMPARE(asked[2]["last_ix"], Json("c1"));
    // The list goes on to its end from there.
    PullRefreshBase* pull = apps->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(apps),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    QCOMPARE(pagesOf(m_fx, kApps), std::vector<int>({1, 2, 2, 3}));
}

void TestWelfarePage::headerScrollsAwayWithTheTiles() {
    // Made here and not through showApps(), since the height has to be set before the list is
    // shown.
    auto* apps = new WelfareRecApps(5, false, Json::array({{{"url_str", "x"}}}));
    // Short enough for the tiles to scroll.
    apps->setFixedHeight(400);
    m_fx.show(apps);
    QTRY_COMPARE_WITH_TIMEOUT(apps->shown(), Shown::Rows, 10000);
    RefreshListView* view = apps->listView();
    QTRY_VERIFY(apps->bannerView() && view->headerExtent() > apps->bannerView()->height());
    QVERIFY(view->viewport()->isAncestorOf(apps->header()));
    QCOMPARE(apps->header()->mapTo(view->viewport(), QPoint(0, 0)).y(), 0);
    const int extent = view->headerExtent();
    // A scroll bar clamps setValue() to its maximum, so the range must reach the target first.
    QTRY_VERIFY(barOf(apps)->maximum() > extent / 2);
    const int by = extent / 2;
    barOf(apps)->setValue(by);
    // Header and tiles move by the same amount: with an extent of 201, by is 100, the header
    // stands at -100 and the first tile at 101.
    QCOMPARE(apps->header()->mapTo(view->viewport(), QPoint(0, 0)).y(), -by);
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).top(), extent - by);
}

void TestWelfarePage::categoryKeepsItsListAndPlace() {
    auto* page = new WelfarePage(false);
    m_fx.show(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->nav(), 10000);
    WelfareRecApps* recommended = page->appsPage(0);
    QTRY_COMPARE_WITH_TIMEOUT(recommended->shown(), Shown::Rows, 10000);
    PullRefreshBase* pull = recommended->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(recommended),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    QTRY_VERIFY(barOf(recommended)->value() > 0);
    const int place = barOf(recommended)->value();
    const int shownPage = recommended->list()->page();
    // Both categories ask the same address, so their requests are told apart by the id they send.
    const auto askedOf = [this](qint64 id) {
        size_t n = 0;
        for (const Json& p : paramsOf(m_fx, kApps))
            n += p["id"] == Json(id) ? 1 : 0;
        return n;
    };
    const size_t asked = askedOf(1);

    page->nav()->tapTitle(1);
    QTRY_VERIFY_WITH_TIMEOUT(page->appsPage(1) && !page->appsPage(1)->isLoading(), 10000);
    page->nav()->tapTitle(0);
    QTRY_VERIFY(recommended->isVisible());
    // The same list, at the same page and place; the other category asked its first page only.
    QCOMPARE(page->appsPage(0), recommended);
    QCOMPARE(recommended->list()->page(), shownPage);
    QCOMPARE(barOf(recommended)->value(), place);
    QCOMPARE(recommended->apps().size(), 18);
    QCOMPARE(askedOf(1), asked);
    QVERIFY(askedOf(2) >= 1);
}

void TestWelfarePage::emptyCategoryShowsThePlaceholderAlone() {
    // A banner is handed in on purpose: without one, its absence below would prove nothing about
    // the empty category.
    WelfareRecApps* apps = showApps(99, false, Json::array({{{"url_str", "x"}}}));
    QCOMPARE(apps->shown(), Shown::Empty);
    QVERIFY(!apps->bannerView());
}

void TestWelfarePage::tapReportsTheClickAndOpensTheAddress() {
    WelfareRecApps* apps = showApps(1, true);
    RefreshListView* view = apps->listView();
    QTRY_VERIFY(view->isVisible());
    const Json app = *apps->apps().at(0);
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QVERIFY(row.isValid());
    // Sent to the viewport, because visualRect() is in its coordinates and item views take their
    // mouse events there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    // The address is opened within the click itself, so no wait is needed; the report goes over
    // the network and is waited for.
    QCOMPARE(m_fx.opened.size(), 1);
    QCOMPARE(m_fx.opened.at(0).toString(), QString::fromStdString(app["url"].get<std::string>()));
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/home/click_report").size(), size_t(1), 10000);
    const Json report = paramsOf(m_fx, "/api/home/click_report").at(0);
    QCOMPARE(report["id"], app["report_id"]);
    QCOMPARE(report["type"], app["report_type"]);
}

void TestWelfarePage::appWithoutReportKeysOpensWithoutReport() {
    QObject context;
    // A report needs both keys: with report_id but no report_type the address opens and nothing is
    // reported.
    WelfareAppDelegate::open(&context, {{"url", "https://apps.orvane.net/x"}, {"report_id", 5}});
    // An address with the javascript scheme is not opened, so the count below stays at one.
    WelfareAppDelegate::open(&context, {{"url", "javascript:alert(1)"}});
    QCOMPARE(m_fx.opened.size(), 1);
    QCOMPARE(m_fx.opened.at(0), QUrl(QStringLiteral("https://apps.orvane.net/x")));
    // A report would be sent asynchronously, so an empty log means something only after a short
    // wait.
    QTest::qWait(50);
    QVERIFY(m_fx.requests("/api/home/click_report").empty());
}

QTEST_MAIN(TestWelfarePage)
#include "test_welfare_page.moc"
