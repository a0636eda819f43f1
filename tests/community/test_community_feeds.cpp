// The community tab and its feeds against the stand-in: the tabs and sort tabs of the
// configuration, what each feed asks and shows, its paging and failures, the rule tip and the
// events the feeds hear.
#include "community/community_follow_page.h"
#include "community/community_page.h"
#include "community/community_recom_page.h"
#include "community/community_rule_page.h"
#include "community/community_scribe_page.h"
#include "community/community_type_page.h"
#include "community_test_support.h"
#include "core/community_feed_routes.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "shell/gen_custom_nav.h"
#include "store/box_keys.h"
#include "store/util_eventbus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QWheelEvent>

using CommunityTest::firstPagesOf;
using CommunityTest::Fixture;
using CommunityTest::pagesOf;
using CommunityTest::paramsOf;
using Shown = CommunityFeed::Shown;

namespace {

constexpr const char* kConstruct = "/api/community/list_construct";
constexpr const char* kTopicPosts = "/api/community/list_topic_post";
// A category of the demo content whose feed runs over two pages, the second short.
constexpr qint64 kPagedCategory = 1;

bool settled(const CommunityFeed* feed) {
    return !feed->isLoading();
}

// A part of the header that is shown (a part let go may wait for its deletion, hidden).
bool hasPart(const CommunityFeed* feed, const char* name) {
    if (!feed->header())
        return false;
    for (QWidget* part : feed->header()->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (!part->isHidden())
            return true;
    return false;
}

QScrollBar* barOf(const CommunityFeed* feed) {
    return feed->listView()->verticalScrollBar();
}

} // namespace

class TestCommunityFeeds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tabViewsByType_data();
    void tabViewsByType();
    void initialTab_data();
    void initialTab();
    void tabOpensOnCurrentAndAsksOnlyTheSelectedSortTab();
    void topicFeedAsksItsTopic();
    void draggingToTheEndAsksEachPageOnceAndStops();
    void doubleClickOnTheRetrySendsOneRequest();
    void laterPageFailureShowsErrorAndRetryAsksThatPage();
    void refreshAfterTheEndStartsAgain();
    void headerScrollsAwayWithTheCards();
    void topicStripScrollsByWheelAndDrag();
    void topicStripKeepsItsPlaceOverRebuilds();
    void ruleTipOnItsBeige();
    void feedShownAgainStartsFromPageOne();
    void refreshKeepsPostsAndStopsTheBannerUntilTheReply();
    void replyWithStatusZeroButDataIsAPage();
    void emptyFirstPage();
    void ruleTipRule_data();
    void ruleTipRule();
    void confirmingTheRulesRemovesTheTipFromEveryOpenFeed();
    void postSubscriptUpdatesEveryFeedShowingThePost();
    void feedClosedMidRequestGetsNothing();

private:
    // A feed on screen that does not fill its view loads its next page by itself; a feed the
    // test pages itself is made without showing it.
    template <class Feed> Feed* showFeed(Feed* feed, bool shown = true) {
        m_held.reset(shown ? nullptr : feed);
        if (shown)
            m_fx.show(feed);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(settled(feed), 10000); }();
        return feed;
    }

    Fixture m_fx;
    std::unique_ptr<QWidget> m_held;
};

void TestCommunityFeeds::initTestCase() {
    QVERIFY(m_fx.start(1));
}

void TestCommunityFeeds::init() {
    m_fx.reset();
    AppGlobal::currentLine = CommunityTest::q(m_fx.server->lineUrl(0));
    QVERIFY(CommunityTest::loadConfig(m_fx, this));
    m_fx.server->log().clear();
}

void TestCommunityFeeds::cleanup() {
    m_held.reset();
}

void TestCommunityFeeds::cleanupTestCase() {
    m_fx.server->setConfigPatch(nullptr);
    m_fx.stop();
}

void TestCommunityFeeds::tabViewsByType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("view");
    QTest::newRow("follow") << "follow"
                            << "CommunityFollowPage";
    QTest::newRow("subscription") << "subscription"
                                  << "CommunityScribePage";
    QTest::newRow("recommend") << "recommend"
                               << "CommunityRecomPage";
    QTest::newRow("category") << "category"
                              << "CommunityRecomPage";
    QTest::newRow("empty text") << ""
                                << "CommunityRecomPage";
}

void TestCommunityFeeds::tabViewsByType() {
    QFETCH(QString, type);
    QFETCH(QString, view);
    std::unique_ptr<QWidget> made(
        CommunityPage::viewFor({{"id", 3}, {"name", "x"}, {"type", type.toStdString()}}));
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), view);
    if (auto* recom = qobject_cast<CommunityRecomPage*>(made.get())) {
        QCOMPARE(recom->type(), type);
        QCOMPARE(recom->id(), 3);
    }
}

void TestCommunityFeeds::initialTab_data() {
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("selected");
    QTest::newRow("second is current") << R"([{"id":0,"name":"a","type":"follow","current":0},
              {"id":0,"name":"b","type":"recommend","current":1},
              {"id":1,"name":"c","type":"category","current":1}])"
                                       << 1 << 1;
    QTest::newRow("none current: the first") << R"([{"id":0,"name":"a","type":"follow","current":0},
              {"id":0,"name":"b","type":"recommend"}])"
                                             << -1 << 0;
    QTest::newRow("no tabs") << "[]" << -1 << -1;
}

void TestCommunityFeeds::initialTab() {
    QFETCH(QString, tabs);
    QFETCH(int, current);
    QFETCH(int, selected);
    QVERIFY(CommunityTest::loadConfig(m_fx, this,
                                      Json{{"community_config", Json::parse(tabs.toStdString())}}));
    auto* page = new CommunityPage;
    m_fx.show(page);
    QCOMPARE(page->currentIndex(), current);
    if (selected < 0) {
        QVERIFY(!page->nav());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("communityNoTabs")));
    } else {
        QCOMPARE(page->nav()->currentIndex(), selected);
        // Only the selected tab's view is made.
        for (int i = 0; i < page->tabs().size(); ++i)
            QCOMPARE(page->tabView(i) != nullptr, i == selected);
    }
    m_fx.server->setConfigPatch(nullptr);
}

void TestCommunityFeeds::tabOpensOnCurrentAndAsksOnlyTheSelectedSortTab() {
    auto* page = new CommunityPage;
    m_fx.show(page);
    // The stand-in's "推荐" is the tab marked current.
    QCOMPARE(page->nav()->currentIndex(), 1);
    QCOMPARE(page->nav()->titles().at(1), QStringLiteral("推荐"));
    auto* recom = qobject_cast<CommunityRecomPage*>(page->tabView(1));
    QVERIFY(recom);
    QCOMPARE(recom->nav()->titles(), QStringList({"最新", "最热", "精华"}));
    CommunityTypePage* feed = recom->feed(0);
    QVERIFY(feed);
    QVERIFY(!recom->feed(1));
    QTRY_COMPARE_WITH_TIMEOUT(feed->shown(), Shown::Rows, 10000);

    std::vector<Json> asked = firstPagesOf(m_fx, kConstruct);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(paramsOf(m_fx, kConstruct).front(), asked[0]);
    const Json& first = asked[0];
    QCOMPARE(first["type"], Json("recommend"));
    QCOMPARE(first["sort"], Json("new"));
    QVERIFY(first["category_id"].is_number_integer());
    QCOMPARE(first["category_id"], Json(0));
    QVERIFY(first["page"].is_number_integer());
    QCOMPARE(first["page"], Json(1));
    QVERIFY(!first.contains("limit"));

    // Page 1 brings the banner, the topics and the posts; the rule tip stands until confirmed.
    QVERIFY(feed->posts().size() >= 15);
    QVERIFY(!feed->banner().empty());
    QVERIFY(!feed->topics().empty());
    QVERIFY(hasPart(feed, "feedBanner"));
    QVERIFY(hasPart(feed, "feedTopics"));
    QVERIFY(hasPart(feed, "feedRuleTip"));
    QCOMPARE(feed->header()->findChildren<QWidget*>(QStringLiteral("feedTopic")).size(),
             qsizetype(feed->topics().size()));

    recom->nav()->tapTitle(1);
    QTRY_VERIFY(recom->feed(1));
    QTRY_COMPARE_WITH_TIMEOUT(recom->feed(1)->shown(), Shown::Rows, 10000);
    asked = firstPagesOf(m_fx, kConstruct);
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[1]["sort"], Json("hot"));
    QVERIFY(!recom->feed(2));
}

void TestCommunityFeeds::topicFeedAsksItsTopic() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("list"), "hot", 101, false));
    QCOMPARE(feed->shown(), Shown::Rows);
    const std::vector<Json> asked = firstPagesOf(m_fx, kTopicPosts);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0]["topic_id"], Json(101));
    QVERIFY(asked[0]["topic_id"].is_number_integer());
    QCOMPARE(asked[0]["cate"], Json("hot"));
    QCOMPARE(asked[0]["page"], Json(1));
    QVERIFY(paramsOf(m_fx, kConstruct).empty());
    for (const auto& post : feed->posts())
        QCOMPARE((*post)["topic"]["id"], Json(101));
}

void TestCommunityFeeds::draggingToTheEndAsksEachPageOnceAndStops() {
    auto* feed =
        showFeed(new CommunityTypePage(QStringLiteral("category"), "new", kPagedCategory, true));
    QCOMPARE(feed->shown(), Shown::Rows);
    PullRefreshBase* pull = feed->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(feed),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    // Each page once, up to the empty one that ends the feed.
    const std::vector<int> pages = pagesOf(m_fx, kConstruct);
    QVERIFY(pages.size() >= 3);
    for (size_t i = 0; i < pages.size(); ++i)
        QCOMPARE(pages[i], int(i) + 1);
    QVERIFY(feed->list()->isNoMore());
    const int shown = feed->posts().size();
    for (int i = 0; i < 3; ++i) {
        CommunityTest::dragToEnd(barOf(feed));
        QTest::qWait(100);
    }
    QCOMPARE(pagesOf(m_fx, kConstruct), pages);
    QCOMPARE(feed->posts().size(), shown);
}

void TestCommunityFeeds::doubleClickOnTheRetrySendsOneRequest() {
    Fault fault = *Fault::parse("http502,times:1");
    m_fx.server->faults().set(kConstruct, fault);
    auto* feed = showFeed(new CommunityFollowPage(QStringLiteral("follow"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(feed->shown(), Shown::Error, 10000);
    CommunityTest::doubleClick(feed->listWidget()->current());
    // The placeholder stays until the answer.
    QCOMPARE(feed->shown(), Shown::Error);
    QTRY_VERIFY_WITH_TIMEOUT(feed->shown() != Shown::Error, 10000);
    QTest::qWait(100);
    // Page 1 twice: the failed one and one retry (a feed that does not fill the view goes on).
    const std::vector<int> pages = pagesOf(m_fx, kConstruct);
    QCOMPARE(std::count(pages.begin(), pages.end(), 1), 2);
}

void TestCommunityFeeds::laterPageFailureShowsErrorAndRetryAsksThatPage() {
    m_fx.server->faults().set(kConstruct, *Fault::parse("http502,page:2"));
    auto* feed =
        showFeed(new CommunityTypePage(QStringLiteral("category"), "new", kPagedCategory, true));
    QCOMPARE(feed->posts().size(), 15);
    // The rows are measured as they come, so the end is dragged to until page 2 has failed.
    QVERIFY(CommunityTest::dragUntil(
        barOf(feed), [feed] { return feed->shown() == Shown::Error; }, 60));
    // The error view stands in place of the whole feed, the posts loaded before included.
    QCOMPARE(feed->list()->page(), 1);
    QCOMPARE(feed->posts().size(), 15);

    m_fx.server->faults().clearAll();
    QWidget* retry = feed->listWidget()->current();
    CommunityTest::doubleClick(retry);
    QCOMPARE(feed->shown(), Shown::Error);
    QTRY_COMPARE_WITH_TIMEOUT(feed->shown(), Shown::Rows, 10000);
    QVERIFY(feed->posts().size() > 15);
    const std::vector<int> asked = pagesOf(m_fx, kConstruct);
    QCOMPARE(std::vector<int>(asked.begin(), asked.begin() + 3), std::vector<int>({1, 2, 2}));

    // The feed pages on from there: the failure is behind it.
    PullRefreshBase* pull = feed->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(feed),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    const std::vector<int> pages = pagesOf(m_fx, kConstruct);
    QCOMPARE(pages.at(3), 3);
}

void TestCommunityFeeds::refreshAfterTheEndStartsAgain() {
    auto* feed =
        showFeed(new CommunityTypePage(QStringLiteral("category"), "new", kPagedCategory, true));
    PullRefreshBase* pull = feed->container()->container();
    QVERIFY(CommunityTest::dragUntil(barOf(feed),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    const size_t asked = pagesOf(m_fx, kConstruct).size();
    feed->container()->callRefresh();
    QTRY_VERIFY_WITH_TIMEOUT(pull->headerState() != PullState::Running, 10000);
    QCOMPARE(pagesOf(m_fx, kConstruct).at(asked), 1);
    QVERIFY(feed->list()->page() >= 1);
    QVERIFY(feed->posts().size() >= 15);
    // The end is behind it: the footer pages on again from page 2 (at once, when the view still
    // stands at the end).
    QVERIFY(CommunityTest::dragUntil(barOf(feed),
                                     [pull] { return pull->footerState() == PullState::NoMore; }));
    const std::vector<int> pages = pagesOf(m_fx, kConstruct);
    QCOMPARE(std::vector<int>(pages.begin() + long(asked), pages.end()),
             std::vector<int>(pages.begin(), pages.begin() + long(asked)));
}

void TestCommunityFeeds::topicStripScrollsByWheelAndDrag() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    auto* strip = feed->header()->findChild<QScrollArea*>(QStringLiteral("feedTopics"));
    QVERIFY(strip);
    const QList<QWidget*> topics =
        strip->widget()->findChildren<QWidget*>(QStringLiteral("feedTopic"));
    QVERIFY(topics.size() >= 6);
    QScrollBar* sideways = strip->horizontalScrollBar();
    // The demo's topics run past the window's width.
    QVERIFY(sideways->maximum() > 0);
    QWidget* last = topics.last();
    const auto lastInView = [&] {
        const QRect at(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
        return strip->viewport()->rect().contains(at);
    };
    QVERIFY(!lastInView());
    QList<std::shared_ptr<QSignalSpy>> taps;
    for (QWidget* topic : topics)
        taps << std::make_shared<QSignalSpy>(topic, SIGNAL(tapped()));

    // A vertical wheel over the strip moves the strip, not the feed, until the strip ends.
    const QPoint middle = strip->viewport()->rect().center();
    const int feedAt = barOf(feed)->value();
    QVERIFY(ShellTest::wheelDown(strip->viewport()));
    QVERIFY(sideways->value() > 0);
    for (int i = 0; i < 100 && sideways->value() < sideways->maximum(); ++i)
        QVERIFY(ShellTest::wheelDown(strip->viewport()));
    QCOMPARE(sideways->value(), sideways->maximum());
    QCOMPARE(barOf(feed)->value(), feedAt);
    QVERIFY(lastInView());
    // At its end the strip leaves the turn to the feed.
    QVERIFY(!ShellTest::wheelDown(strip->viewport()));
    QCOMPARE(sideways->value(), sideways->maximum());

    // A drag to the right brings the first topics back; the topic it started on, which moves
    // along under the pointer, takes no tap.
    const int before = sideways->value();
    ShellTest::drag(strip->viewport(), middle, 200, 20);
    QCOMPARE(sideways->value(), std::max(0, before - 200));
    for (const auto& spy : taps)
        QCOMPARE(spy->count(), 0);
    // A click without a drag still opens its topic.
    QWidget* topic = strip->viewport()->childAt(middle);
    while (topic && topic->objectName() != QLatin1String("feedTopic"))
        topic = topic->parentWidget();
    QVERIFY(topic);
    QTest::mouseClick(topic, Qt::LeftButton, {}, topic->rect().center());
    QCOMPARE(taps[topics.indexOf(topic)]->count(), 1);
}

// The topic strip stays where it was scrolled to whenever the feed is built again: a new page,
// a post's change heard from elsewhere (coming back from the post), a refresh.
void TestCommunityFeeds::topicStripKeepsItsPlaceOverRebuilds() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    const auto strip = [feed] {
        QScrollArea* shown = nullptr;
        for (auto* s : feed->header()->findChildren<QScrollArea*>(QStringLiteral("feedTopics")))
            if (!s->isHidden())
                shown = s;
        return shown;
    };
    QVERIFY(strip());
    QVERIFY(ShellTest::wheelDown(strip()->viewport()));
    const int offset = strip()->horizontalScrollBar()->value();
    QVERIFY(offset > 0);
    const auto kept = [&] { return strip() && strip()->horizontalScrollBar()->value() == offset; };

    QVERIFY(CommunityTest::dragUntil(barOf(feed), [feed] { return feed->list()->page() >= 2; }));
    QTRY_VERIFY(!feed->list()->isBusy());
    QVERIFY(kept());
    UtilEventbus::instance().fire(EventbusClass(
        QStringLiteral("postSubscript"), {{"is_fans", 1}, {"id", (*feed->posts().first())["id"]}}));
    QVERIFY(kept());
    barOf(feed)->setValue(0);
    const size_t asked = firstPagesOf(m_fx, kConstruct).size();
    feed->container()->callRefresh();
    PullRefreshBase* pull = feed->container()->container();
    QTRY_VERIFY_WITH_TIMEOUT(firstPagesOf(m_fx, kConstruct).size() > asked &&
                                 pull->headerState() != PullState::Running,
                             10000);
    QVERIFY(kept());
}

void TestCommunityFeeds::ruleTipOnItsBeige() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    // The tip paints its own ground: drawn by itself over a colour no screen uses, its blank
    // right-hand part is beige (a tip that leaves its ground to the widgets behind it shows the
    // colour under it).
    auto* tip = feed->header()->findChild<QWidget*>(QStringLiteral("feedRuleTip"));
    QVERIFY(tip);
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible() && tip->width() > 8, 10000);
    QImage shot(tip->size(), QImage::Format_ARGB32);
    shot.fill(Qt::magenta);
    tip->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(QColor(shot.pixel(tip->width() - 4, tip->height() / 2)).rgb(),
             QColor::fromRgba(0xFFFCF4E6).rgb());
}

void TestCommunityFeeds::headerScrollsAwayWithTheCards() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    RefreshListView* view = feed->listView();
    CommunityFeedHeader* header = feed->header();
    QTRY_VERIFY(header->height() > 0 && view->headerExtent() == header->height());
    QVERIFY(view->viewport()->isAncestorOf(header));
    QCOMPARE(header->mapTo(view->viewport(), QPoint(0, 0)).y(), 0);
    const int extent = view->headerExtent();
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).top(), extent);

    const int by = extent / 2 + 7;
    barOf(feed)->setValue(by);
    QCOMPARE(header->mapTo(view->viewport(), QPoint(0, 0)).y(), -by);
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).top(), extent - by);
    // A tap where the header was is the first card's once the header has gone.
    QCOMPARE(view->indexAt(QPoint(10, extent - by + 2)).row(), 0);
}

void TestCommunityFeeds::feedShownAgainStartsFromPageOne() {
    auto* page = new CommunityPage;
    m_fx.show(page);
    auto* recom = qobject_cast<CommunityRecomPage*>(page->tabView(1));
    QVERIFY(recom);
    QPointer<CommunityTypePage> first = recom->feed(0);
    QTRY_VERIFY_WITH_TIMEOUT(first && first->shown() == Shown::Rows, 10000);
    QVERIFY(CommunityTest::dragUntil(
        barOf(first), [&] { return first->list()->page() >= 2; }, 60));

    // Another sort tab: the feed left goes; back on it, a new feed loads page 1.
    recom->nav()->tapTitle(1);
    QTRY_VERIFY(!first);
    QTRY_VERIFY_WITH_TIMEOUT(recom->feed(1) && settled(recom->feed(1)), 10000);
    recom->nav()->tapTitle(0);
    QTRY_VERIFY(recom->feed(0));
    QVERIFY(!recom->feed(1));
    QCOMPARE(recom->feed(0)->shown(), Shown::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(recom->feed(0)->shown(), Shown::Rows, 10000);
    QCOMPARE(recom->feed(0)->list()->page(), 1);
    const std::vector<Json> firsts = firstPagesOf(m_fx, kConstruct);
    QCOMPARE(firsts.size(), size_t(3));
    QCOMPARE(firsts[2]["sort"], Json("new"));

    // The same for a tab of the community bar: the follow feed is made anew each time.
    page->nav()->tapTitle(0);
    QTRY_VERIFY(qobject_cast<CommunityFollowPage*>(page->tabView(0)));
    QPointer<QWidget> follow = page->tabView(0);
    QTRY_VERIFY(!page->tabView(1));
    page->nav()->tapTitle(1);
    QTRY_VERIFY(!follow);
    QTRY_VERIFY(qobject_cast<CommunityRecomPage*>(page->tabView(1)));
}

void TestCommunityFeeds::refreshKeepsPostsAndStopsTheBannerUntilTheReply() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    QVERIFY(feed->bannerAutoplay());
    QVERIFY(feed->header()->banner()->autoplaying());
    const int before = feed->posts().size();
    PullRefreshBase* pull = feed->container()->container();
    feed->container()->callRefresh();
    // Until the reply the posts stay and the carousel stands still.
    QVERIFY(!feed->bannerAutoplay());
    QVERIFY(!feed->header()->banner()->autoplaying());
    QCOMPARE(feed->posts().size(), before);
    QCOMPARE(feed->shown(), Shown::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(pull->headerState() != PullState::Running, 10000);
    QVERIFY(feed->bannerAutoplay());
    QTRY_VERIFY(feed->header()->banner() && feed->header()->banner()->autoplaying());

    // The subscription feed's banner always plays.
    auto* scribe = showFeed(new CommunityScribePage(QStringLiteral("subscription"), 0));
    scribe->container()->callRefresh();
    QVERIFY(scribe->bannerAutoplay());
}

void TestCommunityFeeds::replyWithStatusZeroButDataIsAPage() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("category"), "new",
                                                CommunityFeedRoutes::kRefusedCategory, true));
    QCOMPARE(feed->shown(), Shown::Rows);
    QVERIFY(feed->posts().size() >= 15);
    QVERIFY(hasPart(feed, "feedBanner"));
}

void TestCommunityFeeds::emptyFirstPage() {
    // A category feed without posts shows the empty placeholder alone, banner or not.
    auto* type = showFeed(new CommunityTypePage(QStringLiteral("category"), "new",
                                                CommunityFeedRoutes::kEmptyCategory, true));
    QCOMPARE(type->shown(), Shown::Empty);
    QVERIFY(!type->banner().empty());
    QVERIFY(!type->header()->isVisible());
    QVERIFY(!type->container()->isVisible());

    // The guest follows nobody: the banner over the empty placeholder, still refreshable.
    auto* follow = showFeed(new CommunityFollowPage(QStringLiteral("follow"), 0));
    QCOMPARE(follow->shown(), Shown::Empty);
    QVERIFY(follow->posts().isEmpty());
    QVERIFY(hasPart(follow, "feedBanner"));
    QVERIFY(follow->header()->isVisible());
    QTRY_VERIFY(
        follow->listWidget()->current()->mapTo(follow->listView()->viewport(), QPoint()).y() >=
        follow->header()->height());
    QVERIFY(follow->listView()->headerExtent() > 0);
    QVERIFY(!hasPart(follow, "feedRuleTip"));
    QVERIFY(!hasPart(follow, "feedTopics"));
    QVERIFY(follow->container()->container()->hasHeader());
    QCOMPARE(firstPagesOf(m_fx, kConstruct).back()["sort"], Json("new"));
    QCOMPARE(firstPagesOf(m_fx, kConstruct).back()["type"], Json("follow"));
    // Its placeholder only: no second page asked by itself, no end mark under it.
    QTest::qWait(300);
    std::vector<Json> followPages;
    for (const Json& p : paramsOf(m_fx, kConstruct))
        if (p.value("type", Json()) == Json("follow"))
            followPages.push_back(p.value("page", Json()));
    QCOMPARE(followPages, std::vector<Json>({1}));
    QVERIFY(!follow->container()->container()->footer()->isVisible());
}

void TestCommunityFeeds::ruleTipRule_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("0") << "int:0" << true;
    QTest::newRow("1") << "int:1" << false;
    QTest::newRow("2") << "int:2" << false;
    QTest::newRow("a text") << "text:1" << false;
}

void TestCommunityFeeds::ruleTipRule() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    KvBox& box = *AppGlobal::settingsBox;
    if (stored.startsWith(QLatin1String("int:")))
        QVERIFY(box.putInt(BoxKeys::readRule.key(), stored.mid(4).toLongLong()));
    else if (stored.startsWith(QLatin1String("text:")))
        QVERIFY(box.putText(BoxKeys::readRule.key(), stored.mid(5)));
    QCOMPARE(CommunityFeed::ruleTipShown(), shown);
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("list"), "new", 101, false));
    QCOMPARE(hasPart(feed, "feedRuleTip"), shown);
}

void TestCommunityFeeds::confirmingTheRulesRemovesTheTipFromEveryOpenFeed() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    auto* category = new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true);
    auto* topic = new CommunityTypePage(QStringLiteral("list"), "new", 101, false);
    auto* split = new SplitView;
    split->setSecondary(new QLabel(QStringLiteral("tab")));
    auto* rules = new CommunityRulePage;
    split->push(rules);
    row->addWidget(category);
    row->addWidget(topic);
    row->addWidget(split);
    m_fx.show(holder);
    QTRY_VERIFY_WITH_TIMEOUT(settled(category) && settled(topic), 10000);
    QVERIFY(hasPart(category, "feedRuleTip"));
    QVERIFY(hasPart(topic, "feedRuleTip"));
    const int before = category->posts().size();

    QTRY_VERIFY(rules->findChild<QAbstractButton*>(QStringLiteral("ruleConfirm")));
    ShellTest::tap(rules->findChild<QAbstractButton*>(QStringLiteral("ruleConfirm")));
    QTRY_VERIFY(!hasPart(category, "feedRuleTip") && !hasPart(topic, "feedRuleTip"));
    // The feeds rebuilt in place: nothing was asked again.
    QVERIFY(category->posts().size() >= before);
    QCOMPARE(firstPagesOf(m_fx, kConstruct).size(), size_t(1));
    QCOMPARE(AppGlobal::settingsBox->getInt(BoxKeys::readRule.key()), std::optional<qint64>(1));

    // After a restart the stored value still hides the tip.
    m_fx.clearWindow();
    m_fx.settings.reset();
    AppGlobal::settingsBox = nullptr;
    m_fx.settings = NetTest::openSettingsBox(*m_fx.dir);
    QCOMPARE(BoxKeys::readRule.read(*m_fx.settings), std::optional<qint64>(1));
    auto* later = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    QVERIFY(hasPart(later, "feedBanner"));
    QVERIFY(!hasPart(later, "feedRuleTip"));
}

void TestCommunityFeeds::postSubscriptUpdatesEveryFeedShowingThePost() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    auto* category = new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true);
    row->addWidget(category);
    m_fx.show(holder);
    QTRY_VERIFY_WITH_TIMEOUT(settled(category), 10000);
    const Json post = *category->posts().first();
    const Json id = post["id"];
    const qint64 topicId = post["topic"]["id"].get<qint64>();
    auto* topic = new CommunityTypePage(QStringLiteral("list"), "new", topicId, false);
    row->addWidget(topic);
    QTRY_VERIFY_WITH_TIMEOUT(settled(topic), 10000);

    const auto fansOf = [&id](const CommunityFeed* feed) {
        std::vector<Json> out;
        for (const auto& p : feed->posts())
            if ((*p)["id"] == id)
                out.push_back(p->value("is_fans", Json()));
        return out;
    };
    QCOMPARE(fansOf(category).size(), size_t(1));
    QCOMPARE(fansOf(topic).size(), size_t(1));
    const Json otherBefore = category->posts().at(1)->value("is_fans", Json());

    UtilEventbus::instance().fire(
        EventbusClass(QStringLiteral("postSubscript"), {{"is_fans", 1}, {"id", id}}));
    QTRY_COMPARE(fansOf(category), std::vector<Json>({1}));
    QTRY_COMPARE(fansOf(topic), std::vector<Json>({1}));
    QCOMPARE(category->posts().at(1)->value("is_fans", Json()), otherBefore);

    // An id that no post has changes nothing.
    UtilEventbus::instance().fire(
        EventbusClass(QStringLiteral("postSubscript"), {{"is_fans", 0}, {"id", 1}}));
    QTest::qWait(20);
    QCOMPARE(fansOf(category), std::vector<Json>({1}));
}

void TestCommunityFeeds::feedClosedMidRequestGetsNothing() {
    m_fx.server->faults().set(kConstruct, Fault::delay(500));
    ShellTest::ApiReplies replies;
    QPointer<CommunityTypePage> feed =
        new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true);
    m_fx.show(feed);
    delete feed.data();
    // The first page, posts and banner, comes to the client for a feed that has gone, and is
    // dropped there: nothing is left for it to reach.
    QTRY_VERIFY_WITH_TIMEOUT(replies.handedOver(1), 10000);
    QCOMPARE(replies.received(), 1);
    QCOMPARE(m_fx.requests(kConstruct).size(), size_t(1));
    QCOMPARE(m_fx.requests(kConstruct).at(0)["status"], Json(200));
    QVERIFY(!feed);
}

QTEST_MAIN(TestCommunityFeeds)
#include "test_community_feeds.moc"
