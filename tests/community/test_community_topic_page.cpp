// The topic page against the stand-in: its request, its header over the sort tabs of its feeds,
// and the failed load that closes this page only.
#include "cards/card_fields.h"
#include "community/community_topic_detail_page.h"
#include "community/community_type_page.h"
#include "community_test_support.h"
#include "core/community_feed_routes.h"
#include "page/fail_close.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"

#include <QLabel>
#include <QPointer>

using CommunityTest::firstPagesOf;
using CommunityTest::Fixture;
using CommunityTest::paramsOf;

// The tests share one running server and open a fresh page each through open(). What they check is
// read from the page's state, from the pane and from the server's request log.
class TestCommunityTopicPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void headerOverTheFeedsOfTheSortTabs();
    void failedLoadClosesThisPageOnly_data();
    void failedLoadClosesThisPageOnly();
    void backDuringTheToastLeavesThePagesBelow();
    void topicWithoutData();

private:
    CommunityTopicDetailPageState* open(const QString& id);

    Fixture m_fx;
    SplitView* m_split = nullptr;
    QPointer<QLabel> m_bottom;
    // The page may be destroyed while a test runs. The null pointer is how the tests see that it
    // closed.
    QPointer<CommunityTopicDetailPage> m_page;
};

void TestCommunityTopicPage::initTestCase() {
    QVERIFY(m_fx.start(1));
}

void TestCommunityTopicPage::init() {
    m_fx.reset();
    AppGlobal::currentLine = CommunityTest::q(m_fx.server->lineUrl(0));
    QVERIFY(CommunityTest::loadConfig(m_fx, this));
    // Comes after loadConfig, whose own request would otherwise stay in the log that the tests
    // count.
    m_fx.server->log().clear();
}

void TestCommunityTopicPage::cleanupTestCase() {
    m_fx.stop();
}

// Puts the topic page above a plain label, which gives two pages in the pane, and waits for the
// page's state. The load itself may still be running on return, so callers wait for isLoading or
// for the toast.
CommunityTopicDetailPageState* TestCommunityTopicPage::open(const QString& id) {
    m_bottom = new QLabel(QStringLiteral("tab"));
    m_page = new CommunityTopicDetailPage(id);
    m_split = CommunityTest::showSplit(m_fx, m_bottom, m_page);
    // The lambda takes the bare `return;` inside QTRY_VERIFY, which this pointer-returning
    // function could not hold.
    [&] { QTRY_VERIFY(m_page->state()); }();
    return static_cast<CommunityTopicDetailPageState*>(m_page->state());
}

void TestCommunityTopicPage::headerOverTheFeedsOfTheSortTabs() {
    CommunityTopicDetailPageState* state = open(QStringLiteral("101"));
    QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 10000);
    // The id goes out as the route's text; the feeds send it as an integer.
    const std::vector<Json> asked = paramsOf(m_fx, "/api/community/topic_detail");
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0]["topic_id"], Json("101"));

    const Json& detail = state->detail();
    QCOMPARE(state->title(), CardFields::string(detail, "name"));
    QVERIFY(!state->title().isEmpty());
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("topicIntro"))->text(),
             CardFields::string(detail, "intro"));
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("topicPosts"))->text(),
             Utils::jsonText(detail, "post_num") + Utils::txt(QStringLiteral("tiez")));
    // The view count goes through the number formatter, while the post count above is shown as
    // plain text.
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("topicViews"))->text(),
             Utils::renderFixedNumber(CardFields::integer(detail, "view_num")) +
                 Utils::txt(QStringLiteral("ll")));
    auto* right = m_page->findChild<RightModuleUI*>();
    QVERIFY(right && right->isCommunity());

    QCOMPARE(state->nav()->titles(), QStringList({"最新", "最热", "精华"}));
    CommunityTypePage* feed = state->feed(0);
    QVERIFY(feed);
    // A feed is made when its tab is first shown: the first exists at once, the second stays null
    // as its tab is never opened here, and the third appears after the tap on title 2.
    QVERIFY(!state->feed(1));
    QCOMPARE(feed->isCategoryFeed(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!feed->isLoading(), 10000);
    std::vector<Json> posts = firstPagesOf(m_fx, "/api/community/list_topic_post");
    QCOMPARE(posts.size(), size_t(1));
    // JSON numbers compare by value, so 101.0 would equal 101 as well. The type therefore needs a
    // check of its own.
    QVERIFY(posts[0]["topic_id"].is_number_integer());
    QCOMPARE(posts[0]["topic_id"], Json(101));
    QCOMPARE(posts[0]["cate"], Json("new"));
    QCOMPARE(posts[0]["page"], Json(1));

    // The second feed differs only in its sort.
    state->nav()->tapTitle(2);
    QTRY_VERIFY(state->feed(2));
    QTRY_COMPARE_WITH_TIMEOUT(firstPagesOf(m_fx, "/api/community/list_topic_post").size(),
                              size_t(2), 10000);
    posts = firstPagesOf(m_fx, "/api/community/list_topic_post");
    QCOMPARE(posts[1]["topic_id"], Json(101));
    QCOMPARE(posts[1]["cate"], Json("recommend"));

    // The header scrolls away as far as it is high, and comes back.
    QWidget* header = state->header();
    const int extent = header->sizeHint().height();
    // scrollHeader returns the part it could not use. For a header 200 high, asking for 240 moves
    // it by 200 and hands back 40. Asking for -205 then moves it back by 200 and hands back -5.
    QCOMPARE(state->scrollHeader(extent + 40), 40);
    QCOMPARE(state->headerOffset(), extent);
    QCOMPARE(state->scrollHeader(-extent - 5), -5);
    QCOMPARE(state->headerOffset(), 0);
}

// Two ways to fail: the server answers with status 0, or a gateway error leaves the page without a
// usable reply.
void TestCommunityTopicPage::failedLoadClosesThisPageOnly_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("status 0") << true;
    QTest::newRow("no reply") << false;
}

void TestCommunityTopicPage::failedLoadClosesThisPageOnly() {
    QFETCH(bool, refused);
    if (!refused)
        m_fx.server->faults().set("/api/community/topic_detail", *Fault::parse("http502"));
    // Topic 101 loads normally in the test above, so in the second row the fault alone makes it
    // fail.
    const qint64 id = refused ? CommunityFeedRoutes::kTopicRefused : 101;
    CommunityTopicDetailPageState* state = open(QString::number(id));
    const QString expected = refused ? QString::fromUtf8(CommunityFeedRoutes::kRefusedMsg)
                                     : Utils::txt(QStringLiteral("wzxx"));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), expected, 10000);
    // The loading placeholder stays until the page closes.
    QVERIFY(state->isLoading());
    QCOMPARE(m_split->pageCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page, 10000);
    QCOMPARE(m_split->pageCount(), 1);
    QCOMPARE(m_split->topPage(), m_bottom.data());
    // No feed was ever started, since the header data it hangs under did not arrive.
    QVERIFY(paramsOf(m_fx, "/api/community/list_topic_post").empty());
}

// Leaving by hand while the toast is up must cancel the pending close. If it still ran, it would
// take away whichever page is on top by then.
void TestCommunityTopicPage::backDuringTheToastLeavesThePagesBelow() {
    open(QString::number(CommunityFeedRoutes::kTopicRefused));
    QTRY_VERIFY_WITH_TIMEOUT(!Fixture::toastText().isEmpty(), 10000);
    m_split->back();
    QTRY_VERIFY(!m_page);
    // Another page opened meanwhile stays too.
    QPointer<QLabel> other = new QLabel(QStringLiteral("other"));
    m_split->push(other);
    QTRY_VERIFY_WITH_TIMEOUT(Fixture::toastText().isEmpty(), 10000);
    // Waits out the full closing delay with 200 ms to spare, so a close that was still pending
    // would have happened before the checks.
    QTest::qWait(Utils::kFailCloseDelayMs + 200);
    QVERIFY(other);
    QCOMPARE(m_split->topPage(), other.data());
    QCOMPARE(m_split->pageCount(), 2);
    QVERIFY(m_bottom);
}

// A successful answer with empty data is not a failure: loading ends, neither content nor tabs are
// built, and the page stays open above the bottom one.
void TestCommunityTopicPage::topicWithoutData() {
    CommunityTopicDetailPageState* state = open(QString::number(CommunityFeedRoutes::kTopicNoData));
    QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 10000);
    QVERIFY(state->detail().empty());
    QVERIFY(!m_page->findChild<QWidget*>(QStringLiteral("topicContent")));
    QVERIFY(!state->nav());
    QVERIFY(m_page);
    QCOMPARE(m_split->pageCount(), 2);
}

// The widgets need a full application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestCommunityTopicPage)
#include "test_community_topic_page.moc"
