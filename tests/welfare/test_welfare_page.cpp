// The welfare tab against the stand-in: the categories and their layouts, the cursor of the
// app lists, a failed later page, and what a tap on an app does.
#include "community_test_support.h"
#include "lists/easy_pull_refresh.h"
#include "lists/refresh_list_view.h"
#include "shell/gen_custom_nav.h"
#include "welfare/welfare_app_delegate.h"
#include "welfare/welfare_page.h"
#include "welfare/welfare_rec_apps.h"

#include <QListView>
#include <QPointer>

using CommunityTest::Fixture;
using CommunityTest::paramsOf;
using Shown = WelfareRecApps::Shown;

namespace {

constexpr const char* kApps = "/api/app/list";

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
    void laterPageFailureShowsErrorAndRetryAsksThatPage();
    void emptyCategoryShowsThePlaceholderAlone();
    void tapReportsTheClickAndOpensTheAddress();
    void appWithoutReportKeysOpensWithoutReport();

private:
    // A list on screen that does not fill its view loads its next page by itself; a list the
    // test pages itself is made without showing it.
    WelfareRecApps* showApps(qint64 id, bool rows, const Json& banner = Json::array(),
                             bool shown = true) {
        auto* apps = new WelfareRecApps(id, rows, banner);
        m_held.reset(shown ? nullptr : apps);
        if (shown)
            m_fx.show(apps);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!apps->isLoading() || apps->hasNetError(), 10000); }();
        return apps;
    }

    Fixture m_fx;
    std::unique_ptr<QWidget> m_held;
};

void TestWelfarePage::initTestCase() {
    QVERIFY(m_fx.start(1));
}

void TestWelfarePage::init() {
    m_fx.reset();
    AppGlobal::currentLine = CommunityTest::q(m_fx.server->lineUrl(0));
    QVERIFY(CommunityTest::loadConfig(m_fx, this));
    m_fx.server->log().clear();
}

void TestWelfarePage::cleanup() {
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
    QVERIFY(recommended->apps().size() >= 15);
    QVERIFY(recommended->bannerView());
    QCOMPARE(recommended->listView()->flow(), QListView::TopToBottom);

    page->nav()->tapTitle(1);
    QTRY_VERIFY(page->appsPage(1));
    WelfareRecApps* tools = page->appsPage(1);
    QVERIFY(!tools->isRecommend());
    QTRY_COMPARE_WITH_TIMEOUT(tools->shown(), Shown::Rows, 10000);
    QVERIFY(tools->bannerView());
    // Seven tiles to a line, under the banner's row.
    RefreshListView* view = tools->listView();
    QTRY_VERIFY(view->isVisible());
    QVERIFY(tools->apps().size() > WelfareAppDelegate::kColumns);
    const auto rectOf = [view](int row) { return view->visualRect(view->model()->index(row, 0)); };
    const int firstTop = rectOf(1).top();
    QVERIFY(firstTop >= rectOf(0).bottom());
    for (int i = 1; i <= WelfareAppDelegate::kColumns; ++i)
        QCOMPARE(rectOf(i).top(), firstTop);
    QVERIFY(rectOf(WelfareAppDelegate::kColumns + 1).top() > firstTop);
    const QRect tile = rectOf(1);
    QVERIFY(std::abs(tile.height() - tile.width() / WelfareAppDelegate::kTileRatio) <
            tile.height() * 0.2);

    // Back on the first category: its page and its list were kept, nothing asked again.
    page->nav()->tapTitle(0);
    QCOMPARE(page->appsPage(0), recommended);
    QVERIFY(recommended->apps().size() >= 15);
    int firstPages = 0;
    for (const Json& asked : paramsOf(m_fx, kApps))
        firstPages += asked["page"] == Json(1) ? 1 : 0;
    QCOMPARE(firstPages, 2);
}

void TestWelfarePage::cursorGoesOnThroughRefreshAndPages() {
    WelfareRecApps* apps = showApps(1, true, Json::array(), false);
    QCOMPARE(apps->shown(), Shown::Rows);
    QCOMPARE(apps->cursor(), QStringLiteral("c1"));
    bool refreshed = false;
    apps->refresh([&] { refreshed = true; });
    QVERIFY(!apps->bannerAutoplay());
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
    QVERIFY(apps->bannerAutoplay());
    std::optional<bool> ended;
    apps->loadMore([&](bool noMore) { ended = noMore; });
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
    QCOMPARE(apps->cursor(), QStringLiteral("c2"));

    const std::vector<Json> asked = paramsOf(m_fx, kApps);
    QCOMPARE(asked.size(), size_t(3));
    const std::vector<std::pair<int, std::string>> expected = {{1, ""}, {1, "c1"}, {2, "c1"}};
    for (size_t i = 0; i < asked.size(); ++i) {
        QCOMPARE(asked[i]["page"], Json(expected[i].first));
        QVERIFY(asked[i]["last_ix"].is_string());
        QCOMPARE(asked[i]["last_ix"], Json(expected[i].second));
        QCOMPARE(asked[i]["limit"], Json(15));
        QCOMPARE(asked[i]["id"], Json(1));
    }
    QCOMPARE(apps->apps().size(), 18);
}

void TestWelfarePage::laterPageFailureShowsErrorAndRetryAsksThatPage() {
    WelfareRecApps* apps = showApps(1, true, Json::array(), false);
    m_fx.server->faults().set(kApps, *Fault::parse("http502,page:2"));
    std::optional<bool> ended;
    apps->loadMore([&](bool noMore) { ended = noMore; });
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
    QCOMPARE(*ended, false);
    QCOMPARE(apps->shown(), Shown::Error);
    QCOMPARE(apps->page(), 2);
    m_fx.server->faults().clearAll();
    apps->retry();
    QCOMPARE(apps->shown(), Shown::Error);
    QTRY_COMPARE_WITH_TIMEOUT(apps->shown(), Shown::Rows, 10000);
    QCOMPARE(apps->apps().size(), 18);
    const std::vector<Json> asked = paramsOf(m_fx, kApps);
    QCOMPARE(asked.back()["page"], Json(2));
    QCOMPARE(asked.back()["last_ix"], Json("c1"));
}

void TestWelfarePage::emptyCategoryShowsThePlaceholderAlone() {
    WelfareRecApps* apps = showApps(99, false, Json::array({{{"url_str", "x"}}}));
    QCOMPARE(apps->shown(), Shown::Empty);
    QVERIFY(!apps->bannerView());
}

void TestWelfarePage::tapReportsTheClickAndOpensTheAddress() {
    WelfareRecApps* apps = showApps(1, true);
    RefreshListView* view = apps->listView();
    QTRY_VERIFY(view->isVisible());
    const Json app = *apps->apps().at(0);
    const QRect row = view->visualRect(view->model()->index(1, 0));
    QVERIFY(row.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(m_fx.opened.size(), 1);
    QCOMPARE(m_fx.opened.at(0).toString(), QString::fromStdString(app["url"].get<std::string>()));
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/home/click_report").size(), size_t(1), 10000);
    const Json report = paramsOf(m_fx, "/api/home/click_report").at(0);
    QCOMPARE(report["id"], app["report_id"]);
    QCOMPARE(report["type"], app["report_type"]);
}

void TestWelfarePage::appWithoutReportKeysOpensWithoutReport() {
    QObject context;
    WelfareAppDelegate::open(&context, {{"url", "https://apps.orvane.net/x"}, {"report_id", 5}});
    WelfareAppDelegate::open(&context, {{"url", "javascript:alert(1)"}});
    QCOMPARE(m_fx.opened.size(), 1);
    QCOMPARE(m_fx.opened.at(0), QUrl(QStringLiteral("https://apps.orvane.net/x")));
    QTest::qWait(50);
    QVERIFY(m_fx.requests("/api/home/click_report").empty());
}

QTEST_MAIN(TestWelfarePage)
#include "test_welfare_page.moc"
