/*
 * Shows the past page against a local demo server and checks both sides: the requests that reach
 * the server and what the widgets display. Its first tab holds the configured rankings, its second
 * the day-by-day history. Each test starts from a reset fixture and the demo ranking
 * configuration, opens the page, and waits for its states to appear before touching them. Since
 * lists may load further pages by themselves, the history tests pick out requests by page number
 * and position in the log. A few tests need no page and check the static helpers that build
 * requests, routes and colours, or the date picker alone.
 */
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/overlay_layer.h"
#include "past/past_date_picker.h"
#include "past/past_list_page.h"
#include "past/past_page.h"
#include "past/past_rank_child_page.h"
#include "past/past_rank_page.h"
#include "past/rank_row_delegate.h"
#include "reading_test_support.h"
#include "shell/gen_custom_nav.h"
#include "store/base_store.h"
#include "theme/style_theme.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QWheelEvent>

#include <memory>
#include <mutex>
#include <optional>

using namespace ShellTest;
using namespace ReadingTest;

namespace {

constexpr const char* kArchive = "/api/contents/archives_v1";
constexpr const char* kRank = "/api/contents/rank_list";

// Replaces the whole stored configuration with one that has just these rankings. Anything but an
// array, such as the null of an absent key, leaves the rankings empty. The tests call it before
// they show the page.
void setRanks(const Json& ranks) {
    ConfigModel config;
    if (ranks.is_array())
        for (const Json& r : ranks)
            config.rank_config << r;
    BaseStore::instance().setConfig(config);
}

Json article(const char* type, const char* cid) {
    return Json{{"type", type}, {"cid", cid}};
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function, and again for each row of a
// data-driven one, so a row can't lean on what an earlier row left behind.
class TestPastPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fx.start(1)); }
    void cleanupTestCase() { m_fx.stop(); }
    // Runs even when a check made the test return early, so a wrapped or failing route does not
    // reach the next test.
    void cleanup() { m_routes.restore(); }
    // The tests read paramsOf() from index 0 and compare its exact size, so each one needs a fresh
    // run in which requests of earlier tests are not counted.
    void init() {
        m_fx.reset();
        newRun();
        AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
        m_jumps.routes.clear();
        m_jumps.install();
        // The store is a singleton and some tests replace its rankings, so the demo server's own
        // are put back each time.
        setRanks(m_fx.server->fixtures().get("config")["rank_config"]);
    }

    void rankingsFollowTheConfiguration();
    void rankRequest_data();
    void rankRequest();
    void rankLooks_data();
    void rankLooks();
    void rankTapsOpenByType_data();
    void rankTapsOpenByType();
    void rankPathsThatLeaveTheLineAreRefused();
    void noRankConfigShowsNoTabs();
    void emptyRankingIsPulledToRefresh();
    void historySendsTheCursorAndPickedDates();
    void historyPastMidnightSendsTheDay();
    void failedDatePickKeepsTheDayShown();
    void datePickerShowsWhatCanBePicked();

private:
    // Returns at once, without waiting for the tabs to be built. Callers poll rankState() or
    // listState() before they use what is inside.
    PastPage* showPast() {
        auto* past = new PastPage(false);
        m_fx.show(past);
        return past;
    }
    // The first request of this test for page 1 of the history from index `from` on.
    std::optional<Json> firstPageAfter(size_t from) const {
        // `from` is a request count taken before some action, used as an index: with 2 requests
        // logged, 2 skips entries 0 and 1 and starts at the first new one. Later pages of the list
        // are passed over, as they can be logged at any moment.
        const std::vector<Json> asked = paramsOf(m_fx, kArchive);
        for (size_t i = from; i < asked.size(); ++i)
            if (asked[i]["page"] == 1)
                return asked[i];
        // An empty result counts as false, so QTRY_VERIFY can poll this until the request arrives.
        return std::nullopt;
    }
    // Null while either the page or its state does not exist yet, which lets the QTRY macros poll
    // it. The cast is unchecked and relies on the ranking page having this state type.
    static PastRankPageState* rankState(PastPage* past) {
        return past->rankPage() ? static_cast<PastRankPageState*>(past->rankPage()->state())
                                : nullptr;
    }
    // Null until the history page and its state exist; the history tests select tab 1 first and
    // then poll this.
    static PastListPageState* listState(PastPage* past) {
        return past->listPage() ? static_cast<PastListPageState*>(past->listPage()->state())
                                : nullptr;
    }

    // Must stay declared before m_routes, which is initialised from it: members are built in the
    // order of their declaration.
    Fixture m_fx;
    Routes m_routes{m_fx};
    Jumps m_jumps;
};

void TestPastPage::rankingsFollowTheConfiguration() {
    PastPage* past = showPast();
    QCOMPARE(past->nav()->titles(), (QStringList{Utils::txt(QStringLiteral("bangd")),
                                                 Utils::txt(QStringLiteral("history"))}));
    QTRY_VERIFY_WITH_TIMEOUT(rankState(past) && rankState(past)->nav(), kWait);
    PastRankPageState* rank = rankState(past);
    const Json ranks = m_fx.server->fixtures().get("config")["rank_config"];
    // One tab for each configured entry, in the order of the configuration, so tab 0 belongs to
    // the entry of type "hot" and tab 1 to "like".
    QCOMPARE(rank->nav()->titles().size(), int(ranks.size()));
    QCOMPARE(rank->initialIndex(), 0);
    QCOMPARE(rank->nav()->titles().at(1), QStringLiteral("点赞榜"));

    PastRankChildPage* first = rank->child(0);
    QTRY_COMPARE_WITH_TIMEOUT(first->listWidget()->shown(), PagedListWidget::Shown::Rows, kWait);
    std::vector<Json> asked = paramsOf(m_fx, kRank);
    // Exactly one request, although several tabs exist: the second ranking asks nothing until its
    // tab is selected below.
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0]["type"], Json("hot"));
    QCOMPARE(asked[0]["page"], Json(1));
    QCOMPARE(asked[0]["limit"], Json(15));

    // The second entry carries its own "page" 9 and "limit" 99; the list's own replace them.
    rank->nav()->select(1);
    QTRY_COMPARE_WITH_TIMEOUT(paramsOf(m_fx, kRank).size(), size_t(2), kWait);
    asked = paramsOf(m_fx, kRank);
    QCOMPARE(asked[1]["type"], Json("like"));
    QCOMPARE(asked[1]["page"], Json(1));
    QCOMPARE(asked[1]["limit"], Json(15));

    // A failed later page keeps its number: the next load asks it again.
    QTRY_VERIFY_WITH_TIMEOUT(!rank->child(1)->list()->isLoading(), kWait);
    // Page 2 fails once. The first pass ends with the network error set, the second gets its
    // answer and clears it. The log then holds page 1 of each tab at indices 0 and 1, and page 2
    // twice at indices 2 and 3.
    PagedList* list = rank->child(1)->list();
    m_routes.failPage(kRank, 2);
    for (int i = 0; i < 2; ++i) {
        bool answered = false;
        // The callback tells that this load has ended, whether it failed or not; without waiting
        // for it hasNetError() could still describe the load before.
        list->loadMore([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
        QCOMPARE(list->hasNetError(), i == 0);
    }
    asked = paramsOf(m_fx, kRank);
    QCOMPARE(asked[2]["page"], Json(2));
    QCOMPARE(asked[3]["page"], Json(2));
}

// Entries and expected requests are written as JSON text. The expected page is 3 in each row
// because rankRequest() asks for page 3.
void TestPastPage::rankRequest_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    QTest::newRow("keys kept, page and limit added")
        << R"({"api_list":"/api/a","params_list":{"type":"hot"}})"
        << "/api/a"
        << R"({"type":"hot","page":3,"limit":15})";
    QTest::newRow("page and limit of the entry replaced")
        << R"({"api_list":"/api/a","params_list":{"page":9,"limit":99,"x":1}})"
        << "/api/a"
        << R"({"page":3,"limit":15,"x":1})";
    QTest::newRow("no params_list") << R"({"api_list":"/api/b"})"
                                    << "/api/b"
                                    << R"({"page":3,"limit":15})";
    QTest::newRow("no api_list") << R"({"params_list":{}})"
                                 << ""
                                 << R"({"page":3,"limit":15})";
    // The text parses to a JSON null, standing for a tab without an entry: the path is empty, yet
    // page and limit are still there.
    QTest::newRow("absent entry") << "null"
                                  << ""
                                  << R"({"page":3,"limit":15})";
}

void TestPastPage::rankRequest() {
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QFETCH(QString, sent);
    const Json e = Json::parse(entry.toStdString());
    QCOMPARE(PastRankChildPage::pathOf(e), path);
    // Compared as parsed values, so number and text differ: page must be 3, not "3".
    const Json params = PastRankChildPage::requestOf(e, 3);
    QCOMPARE(params, Json::parse(sent.toStdString()));
}

// Colours are 0xAARRGGBB. The first three ranks have their own look; 4 is the first of the plain
// ones and 20 shows that the look stays the same further down.
void TestPastPage::rankLooks_data() {
    QTest::addColumn<int>("rank");
    QTest::addColumn<uint>("tint");
    QTest::addColumn<uint>("badge");
    QTest::addColumn<bool>("red");
    QTest::newRow("1") << 1 << 0xFFFFE6EAu << 0xFFFF843Au << true;
    QTest::newRow("2") << 2 << 0xFFFFF2DFu << 0xFFFFBB6Au << true;
    QTest::newRow("3") << 3 << 0xFFE6EFFFu << 0xFFAFD8FFu << true;
    QTest::newRow("4") << 4 << 0xFFF9F9F9u << 0xFFD9D9D9u << false;
    QTest::newRow("20") << 20 << 0xFFF9F9F9u << 0xFFD9D9D9u << false;
}

void TestPastPage::rankLooks() {
    QFETCH(int, rank);
    QFETCH(uint, tint);
    QFETCH(uint, badge);
    QFETCH(bool, red);
    // The tint is a list of gradient stops, each a position and a colour; the first and last
    // colours are checked. From rank 4 on both ends are 0xFFF9F9F9, so the row looks flat, while
    // rank 1 runs from 0xFFFFE6EA to 0xFFFBFAFA.
    QCOMPARE(RankRowDelegate::tintOf(rank).first().second.rgba(), QRgb(tint));
    QCOMPARE(RankRowDelegate::tintOf(rank).last().second.rgba(),
             QRgb(rank <= 3 ? 0xFFFBFAFA : 0xFFF9F9F9));
    QCOMPARE(RankRowDelegate::badgeOf(rank).first().second.rgba(), QRgb(badge));
    QCOMPARE(RankRowDelegate::countColor(rank).rgba(),
             QRgb(red ? StyleTheme::red246Color : StyleTheme::black31Color));
}

// Three types have a page of their own, reached with the row's cid as the last part of the route.
// A type outside these, here "video", gives an empty route.
void TestPastPage::rankTapsOpenByType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("route");
    QTest::newRow("post") << "post"
                          << "/homecontentdetailpage/42";
    QTest::newRow("skits") << "skits"
                           << "/homeseriespage/42";
    QTest::newRow("big_went") << "big_went"
                              << "/homeplotpage/42";
    QTest::newRow("other") << "video"
                           << "";
}

void TestPastPage::rankTapsOpenByType() {
    QFETCH(QString, type);
    QFETCH(QString, route);
    // The byte array is a temporary that lives until the end of this statement, by which time
    // article() has copied its text into the JSON.
    Json item = article(type.toUtf8().constData(), "42");
    // A redirect link is not followed by a ranked row.
    item["fields"] = Json::array({{{"name", "redirect"}, {"str_value", "https://example.com"}}});
    QCOMPARE(RankRowDelegate::routeOf(item), route);
}

void TestPastPage::rankPathsThatLeaveTheLineAreRefused() {
    // The configured path has no leading slash and begins with a host name of its own. The list
    // must end in its error view without a request for it in the server's log.
    setRanks(Json::array({{{"name", "外站"},
                           {"current", 1},
                           {"api_list", "evil.example.com/api/x"},
                           {"params_list", Json::object()}}}));
    PastPage* past = showPast();
    QTRY_VERIFY_WITH_TIMEOUT(rankState(past) && rankState(past)->child(0), kWait);
    PastRankChildPage* child = rankState(past)->child(0);
    // Waiting for the error view comes first: before the list has tried to load, the empty log
    // below would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(child->listWidget()->shown(), PagedListWidget::Shown::Error, kWait);
    QVERIFY(m_fx.server->log().entriesFor("evil.example.com/api/x").empty());
}

void TestPastPage::noRankConfigShowsNoTabs() {
    setRanks(Json::array());
    PastPage* past = showPast();
    // The state has to exist first; only then does a missing tab bar mean that there are no
    // rankings rather than a page not yet built.
    QTRY_VERIFY_WITH_TIMEOUT(rankState(past), kWait);
    QVERIFY(!rankState(past)->nav());
    QVERIFY(rankState(past)->entries().empty());
}

// A ranking whose first page is empty shows the no-data placeholder, and the wheel turned up
// over it pulls the list down and asks page 1 again.
void TestPastPage::emptyRankingIsPulledToRefresh() {
    // Answers any ranking request with a successful but empty list, whatever its page, so the
    // refresh further down finds nothing either.
    m_routes.wrap(kRank, [](const RouteTable::Request&, const RouteTable::Handler&) {
        return RouteTable::ok({{"list", Json::array()}});
    });
    PastPage* past = showPast();
    QTRY_VERIFY_WITH_TIMEOUT(rankState(past) && rankState(past)->nav(), kWait);
    PagedListWidget* list = rankState(past)->child(0)->listWidget();
    QTRY_COMPARE_WITH_TIMEOUT(list->shown(), PagedListWidget::Shown::Empty, kWait);
    QCOMPARE(paramsOf(m_fx, kRank).size(), size_t(1));
    // The placeholder stands in the list, whose viewport takes the wheel.
    QWidget* viewport = list->listView()->viewport();
    QVERIFY(viewport->isVisible());
    QVERIFY(viewport->isAncestorOf(list->current()));
    // An angle delta of 120 is one wheel notch, and positive means up. The three notches together
    // must lead to a single refresh, hence 2 requests in the end and not 4.
    for (int notch = 0; notch < 3; ++notch) {
        const QPointF at = QRectF(viewport->rect()).center();
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    }
    QTRY_COMPARE_WITH_TIMEOUT(paramsOf(m_fx, kRank).size(), size_t(2), kWait);
    QCOMPARE(paramsOf(m_fx, kRank)[1]["page"], Json(1));
    // The count is read again after the header has come to rest, which would show a second refresh
    // started by the remaining notches.
    QTRY_COMPARE_WITH_TIMEOUT(list->container()->container()->headerState(), PullState::Idle,
                              kWait);
    QCOMPARE(list->shown(), PagedListWidget::Shown::Empty);
    QCOMPARE(paramsOf(m_fx, kRank).size(), size_t(2));
}

void TestPastPage::historySendsTheCursorAndPickedDates() {
    // The cursor that the first answer for each page of this test brought.
    auto cursors = std::make_shared<std::pair<std::mutex, std::map<qint64, Json>>>();
    const Json mark = runMark().toStdString();
    // The wrapped handler passes the demo's answer on unchanged and notes its cursor. It shares
    // ownership of the map and takes the lock because it may run on another thread than the test.
    m_routes.wrap(kArchive,
                  [cursors, mark](const RouteTable::Request& req, const RouteTable::Handler& demo) {
                      RouteTable::Reply reply = demo(req);
                      // Requests carrying another run's mark are left out, so a late one from an
                      // earlier test can't put a foreign cursor into the map.
                      if (req.params.value("oauth_id", Json()) == mark) {
                          std::lock_guard lock(cursors->first);
                          // emplace() keeps an existing entry, so the cursor of page 1 stays that
                          // of the first load even when picking a date asks for page 1 again.
                          cursors->second.emplace(req.params.value("page", qint64(0)),
                                                  reply.envelope["data"]["last_ix"]);
                      }
                      return reply;
                  });
    PastPage* past = showPast();
    past->nav()->select(1);
    QTRY_VERIFY_WITH_TIMEOUT(listState(past) && !listState(past)->list()->isLoading(), kWait);
    PastListPageState* history = listState(past);
    QCOMPARE(history->listWidget()->shown(), PagedListWidget::Shown::Rows);
    QVERIFY(!history->cursor().isEmpty());

    // The footer may already be asking for page 2; either way it is shown once.
    history->list()->loadMore();
    QTRY_VERIFY_WITH_TIMEOUT(history->list()->page() >= 2, kWait);
    std::vector<Json> asked = paramsOf(m_fx, kArchive);
    // Today is sent as an empty date, and the first page has no cursor yet.
    QCOMPARE(asked[0]["date"], Json(""));
    QCOMPARE(asked[0]["page"], Json(1));
    QCOMPARE(asked[0]["last_ix"], Json(""));
    {
        std::lock_guard lock(cursors->first);
        // Page 2 carries the cursor that page 1 brought.
        const Json& first = cursors->second[1];
        QVERIFY(first.is_string() && !first.get<std::string>().empty());
        bool seen = false;
        for (const Json& a : asked)
            if (a["page"] == 2) {
                seen = true;
                QCOMPARE(a["last_ix"], first);
            }
        // Without this the loop would also pass if page 2 had not been requested at all.
        QVERIFY(seen);
    }
    const size_t before = asked.size();

    // The picker runs from the first archive day to today.
    tap(history->dateButton());
    QVERIFY(history->picker());
    QCalendarWidget* calendar = history->picker()->calendar();
    QCOMPARE(calendar->minimumDate(), QDate(2022, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate::currentDate());
    const QDate day = QDate::currentDate().addDays(-3);
    history->picker()->pick(day);
    QTRY_VERIFY_WITH_TIMEOUT(!history->picker(), kWait);
    // The picked day loads from page 1 under the busy overlay, the list still shown beneath.
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    QCOMPARE(history->listWidget()->shown(), PagedListWidget::Shown::Rows);
    QTRY_VERIFY_WITH_TIMEOUT(firstPageAfter(before), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);
    // Pages still loading for the day before may come in between; page 1 is the picked day's.
    const Json dayPage = *firstPageAfter(before);
    // The date goes out as year-month-day: if today were 2026-03-09, the pick three days back
    // would send "2026-03-06". Its cursor is empty, since the one held belongs to the day before
    // the pick.
    QCOMPARE(dayPage["date"], Json(day.toString(Qt::ISODate).toStdString()));
    QCOMPARE(dayPage["last_ix"], Json(""));
    QCOMPARE(history->selectedDate(), day.toString(Qt::ISODate));

    // Picking today again sends the empty date.
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);
    const size_t picked = paramsOf(m_fx, kArchive).size();
    // Calls the page directly instead of going through the calendar; the choice equals today, so
    // the date sent is empty again.
    history->pickDate(QDate::currentDate());
    QTRY_VERIFY_WITH_TIMEOUT(firstPageAfter(picked), kWait);
    QCOMPARE((*firstPageAfter(picked))["date"], Json(""));
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);

    // The search box opens the search page.
    tap(history->searchBox());
    tap(past->searchIcon());
    QCOMPARE(m_jumps.routes,
             (QStringList{QStringLiteral("/homesearchpage"), QStringLiteral("/homesearchpage")}));
}

void TestPastPage::historyPastMidnightSendsTheDay() {
    const QDateTime evening(QDate(2026, 3, 9), QTime(23, 59));
    QDateTime now = evening;
    // The hook holds a reference to the local `now`, so assigning to that variable moves the
    // page's clock. It must be reset before the variable goes out of scope.
    Utils::hooks().now = [&now] { return now; };
    // A chosen day equal to today becomes the empty date.
    QCOMPARE(PastListPageState::dateParam(QStringLiteral("2026-03-09"), evening.date()), QString());
    PastPage* past = showPast();
    past->nav()->select(1);
    QTRY_VERIFY_WITH_TIMEOUT(listState(past) && !listState(past)->list()->isLoading(), kWait);
    QCOMPARE(paramsOf(m_fx, kArchive)[0]["date"], Json(""));
    // 23:59 plus 120 seconds is 00:01 on 10 March. The page still shows 9 March, which is no
    // longer today, so the refresh has to name that day instead of sending an empty date.
    now = evening.addSecs(120);
    const size_t before = paramsOf(m_fx, kArchive).size();
    bool refreshed = false;
    listState(past)->list()->refresh([&] { refreshed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, kWait);
    // A later page still on its way may have left before midnight; page 1 left after it.
    QVERIFY(firstPageAfter(before));
    QCOMPARE((*firstPageAfter(before))["date"], Json("2026-03-09"));
    Utils::resetHooks();
}

// The day on the button, the rows and the cursor belong together: a picked day whose first page
// fails leaves all three and says so, and the next page continues the day shown; a good pick
// then moves all three at once.
void TestPastPage::failedDatePickKeepsTheDayShown() {
    PastPage* past = showPast();
    past->nav()->select(1);
    QTRY_VERIFY_WITH_TIMEOUT(listState(past) && !listState(past)->list()->isLoading(), kWait);
    PastListPageState* history = listState(past);
    PagedList* list = history->list();
    // Stricter than the wait above: a further page still loading would change the cursor, page
    // number and row count that are noted below for comparison.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isBusy(), kWait);
    auto* dateLabel = history->dateButton()->findChild<QLabel*>();
    QVERIFY(dateLabel);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(dateLabel->text(), today);
    const QString cursor = history->cursor();
    const int pageShown = list->page();
    const int rows = list->model()->size();
    QVERIFY(!cursor.isEmpty() && rows > 0);

    // Fails page 1 with a 502 just once. Later pages are untouched, so the next page can load, and
    // the second pick of the same day succeeds.
    m_fx.server->faults().set(kArchive, *Fault::parse("http502,page:1,times:1"));
    const size_t before = paramsOf(m_fx, kArchive).size();
    const QDate day = QDate::currentDate().addDays(-5);
    tap(history->dateButton());
    QVERIFY(history->picker());
    history->picker()->pick(day);
    // While the picked day is on its way the button still shows the day of the rows.
    QCOMPARE(dateLabel->text(), today);
    // The message marks the point where the failure has been handled; the comparisons after it
    // would otherwise pass simply because no answer had come.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.toastText(), Utils::txt(QStringLiteral("hqsbcs")), kWait);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    // Shows that the picked day was really asked for, so the unchanged state below comes from the
    // failed answer and not from a pick that did nothing.
    QCOMPARE((*firstPageAfter(before))["date"], Json(day.toString(Qt::ISODate).toStdString()));
    QCOMPARE(history->selectedDate(), today);
    QCOMPARE(dateLabel->text(), today);
    QCOMPARE(history->cursor(), cursor);
    QCOMPARE(list->page(), pageShown);
    QCOMPARE(list->model()->size(), rows);
    QCOMPARE(history->listWidget()->shown(), PagedListWidget::Shown::Rows);

    // The next page is the day shown's, from its cursor.
    list->loadMore();
    QTRY_VERIFY_WITH_TIMEOUT(list->page() > pageShown, kWait);
    const std::vector<Json> asked = paramsOf(m_fx, kArchive);
    std::optional<Json> next;
    // Looks for the page right after the one shown: had page 2 been loaded, page 3. The failed
    // request for page 1 lies in the same range and is skipped by its number.
    for (size_t i = before; i < asked.size() && !next; ++i)
        if (asked[i]["page"] == pageShown + 1)
            next = asked[i];
    QVERIFY(next);
    // The day shown is still today, hence the empty date, together with the cursor noted before
    // the failed pick.
    QCOMPARE((*next)["date"], Json(""));
    QCOMPARE((*next)["last_ix"], Json(cursor.toStdString()));

    // A good pick moves the day, the rows and the cursor together.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isBusy(), kWait);
    const size_t picked = paramsOf(m_fx, kArchive).size();
    tap(history->dateButton());
    QVERIFY(history->picker());
    history->picker()->pick(day);
    // The selected date changes only once the answer has arrived, so waiting for it covers the
    // rows and the cursor too.
    QTRY_COMPARE_WITH_TIMEOUT(history->selectedDate(), day.toString(Qt::ISODate), kWait);
    QCOMPARE(dateLabel->text(), day.toString(Qt::ISODate));
    QVERIFY(history->cursor() != cursor);
    // A newly picked day starts without a cursor; the old one would continue the previous day.
    QCOMPARE((*firstPageAfter(picked))["last_ix"], Json(""));
}

void TestPastPage::datePickerShowsWhatCanBePicked() {
    // The chosen day stands on the accent, and the days after the last one look as unpickable
    // as they are.
    auto* host = new QWidget;
    m_fx.show(host);
    // 10 December is the chosen day and 17 December the last that can be picked. Fixed dates keep
    // the grid the same whenever the test runs.
    auto* picker = new PastDatePicker(host, QDate(2026, 12, 10), QDate(2026, 12, 17), {});
    // Becomes null if the picker is deleted, so the end of the test can tell whether there is
    // still something to close.
    QPointer<PastDatePicker> guard(picker);
    // QCalendarWidget offers no access to its grid, so the inner table is found by the object name
    // that Qt gives it.
    auto* grid =
        picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(grid);
    QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible(), kWait);
    // December 2026's grid runs from 29 November to 9 January: each of these days is there once.
    const auto cell = [&](int day) {
        // Finds a day by its number. Row 0 holds the weekday names and is skipped. Numbers 1 to 9,
        // 29 and 30 occur twice because of the neighbouring months, so only days such as 10, 16
        // and 18 are clear; an unknown number gives an invalid index.
        QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (row > 0 && model->data(index).toInt() == day)
                    return index;
            }
        return QModelIndex();
    };
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect chosen = grid->visualRect(cell(10));
    QVERIFY(chosen.isValid());
    // Sampled 2 pixels in from the corner, away from the digits in the middle, so the colour read
    // is the cell's background.
    QCOMPARE(shot.pixelColor(chosen.left() + 2, chosen.top() + 2).rgb(),
             QColor(0xF6, 0x4A, 0x52).rgb());
    // 18 lies just past the last day, 17, and must be grey; 16 lies inside the range and must
    // differ from it.
    const QColor after = grid->model()->data(cell(18), Qt::ForegroundRole).value<QBrush>().color();
    const QColor before = grid->model()->data(cell(16), Qt::ForegroundRole).value<QBrush>().color();
    QCOMPARE(after.rgb(), QColor(0xCC, 0xCC, 0xCC).rgb());
    QVERIFY(before.rgb() != after.rgb());
    if (guard)
        picker->close();
    delete host;
}

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPastPage)
#include "test_past_page.moc"
