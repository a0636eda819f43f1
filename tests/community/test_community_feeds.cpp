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
#include "shell/gen_custom_nav.h"
#include "store/box_keys.h"
#include "store/util_eventbus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using CommunityTest::firstPagesOf;
using CommunityTest::Fixture;
using CommunityTest::paramsOf;
using Shown = CommunityFeed::Shown;

namespace {

constexpr const char* kConstruct = "/api/community/list_construct";
constexpr const char* kTopicPosts = "/api/community/list_topic_post";

// A page has come and the view shows it: the view is rebuilt on a queued call after the reply.
bool settled(const CommunityFeed* feed) {
    return !feed->isLoading() && !feed->rebuildPending();
}

bool hasPart(const CommunityFeed* feed, const char* name) {
    return feed->header() && feed->header()->findChild<QWidget*>(QString::fromLatin1(name));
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
    void laterPageFailureShowsErrorAndRetryAsksThatPage();
    void emptyLaterPageEndsAndRefreshStartsAgain();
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

void TestCommunityFeeds::laterPageFailureShowsErrorAndRetryAsksThatPage() {
    auto* feed =
        showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true), false);
    QCOMPARE(feed->posts().size(), 15);
    m_fx.server->faults().set(kConstruct, *Fault::parse("http502,page:2"));
    std::optional<bool> ended;
    feed->loadMore([&](bool noMore) { ended = noMore; });
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
    QCOMPARE(*ended, false);
    // The error view stands in place of the whole feed, the posts loaded before included.
    QCOMPARE(feed->shown(), Shown::Error);
    QVERIFY(!feed->header());
    QCOMPARE(feed->page(), 2);
    QCOMPARE(feed->posts().size(), 15);

    m_fx.server->faults().clearAll();
    feed->retry();
    // Nothing changes on screen until the answer.
    QCOMPARE(feed->shown(), Shown::Error);
    QTRY_COMPARE_WITH_TIMEOUT(feed->shown(), Shown::Rows, 10000);
    QVERIFY(feed->posts().size() > 15);
    std::vector<Json> pages;
    for (const Json& p : paramsOf(m_fx, kConstruct))
        pages.push_back(p["page"]);
    QCOMPARE(pages, std::vector<Json>({1, 2, 2}));
}

void TestCommunityFeeds::emptyLaterPageEndsAndRefreshStartsAgain() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("category"), "new", 1, true), false);
    int shown = feed->posts().size();
    QVERIFY(shown > 0);
    std::optional<bool> ended;
    for (int guard = 0; guard < 20 && !(ended && *ended); ++guard) {
        ended.reset();
        shown = feed->posts().size();
        feed->loadMore([&](bool noMore) { ended = noMore; });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
    }
    QVERIFY(*ended);
    QVERIFY(feed->isNoMore());
    // The empty page leaves the list as it was.
    QCOMPARE(feed->posts().size(), shown);
    QCOMPARE(feed->shown(), Shown::Rows);

    bool refreshed = false;
    feed->refresh([&] { refreshed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
    QVERIFY(!feed->isNoMore());
    QCOMPARE(feed->page(), 1);
    QCOMPARE(paramsOf(m_fx, kConstruct).back()["page"], Json(1));
}

void TestCommunityFeeds::refreshKeepsPostsAndStopsTheBannerUntilTheReply() {
    auto* feed = showFeed(new CommunityTypePage(QStringLiteral("recommend"), "new", 0, true));
    QVERIFY(feed->bannerAutoplay());
    QVERIFY(feed->header()->banner()->autoplaying());
    const int before = feed->posts().size();
    bool refreshed = false;
    feed->refresh([&] { refreshed = true; });
    // Until the reply the posts stay and the carousel stands still.
    QVERIFY(!feed->bannerAutoplay());
    QCOMPARE(feed->posts().size(), before);
    QCOMPARE(feed->shown(), Shown::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
    QVERIFY(feed->bannerAutoplay());
    QTRY_VERIFY(feed->header() && feed->header()->banner() &&
                feed->header()->banner()->autoplaying());

    // The subscription feed's banner always plays.
    auto* scribe = showFeed(new CommunityScribePage(QStringLiteral("subscription"), 0));
    scribe->refresh();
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
    QVERIFY(!type->header());

    // The guest follows nobody: the banner over the empty placeholder, still refreshable.
    auto* follow = showFeed(new CommunityFollowPage(QStringLiteral("follow"), 0));
    QCOMPARE(follow->shown(), Shown::Rows);
    QVERIFY(follow->posts().isEmpty());
    QVERIFY(hasPart(follow, "feedBanner"));
    QVERIFY(hasPart(follow, "feedNoData"));
    QVERIFY(!hasPart(follow, "feedRuleTip"));
    QVERIFY(!hasPart(follow, "feedTopics"));
    QVERIFY(follow->container()->container()->hasHeader());
    QCOMPARE(firstPagesOf(m_fx, kConstruct).back()["sort"], Json("new"));
    QCOMPARE(firstPagesOf(m_fx, kConstruct).back()["type"], Json("follow"));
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
