// The order records and the coin movements against the stand-in: paging to the end and back,
// the row texts, the copy of an order number, and the network-error placeholder.
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_consumption_page.h"
#include "mine/mine_order_row_delegate.h"
#include "mine/mine_spending_row_delegate.h"
#include "mine/mine_vrecord_page.h"
#include "mine_test_support.h"
#include "page/split_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

/// Puts a route's own handler back when the test ends.
struct RouteSwap {
    // The old handler is copied in the initialiser list, before the body replaces it; taking it
    // afterwards would save the replacement. The result of find() is dereferenced, so the path
    // must already have a route.
    RouteSwap(StandinServer& server, const std::string& path, RouteTable::Handler handler)
        : m_server(server), m_path(path), m_normal(*server.routes().find(path)) {
        server.routes().add(path, std::move(handler));
    }
    // Also runs when a failed check returns early from the test. The server is held by reference
    // and must outlive this object.
    ~RouteSwap() { m_server.routes().add(m_path, m_normal); }
    StandinServer& m_server;
    std::string m_path;
    RouteTable::Handler m_normal;
};

} // namespace

// One fixture serves the whole run: it is started once, reset before each test, and its window is
// cleared afterwards. A test logs in, opens a page through open(), waits until its list has
// settled, then compares both the rows and the requests the server logged.
class TestMineRecords : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // QPointers turn null when their widget is destroyed, so a page that goes away while open()
    // waits is seen as gone.
    QPointer<SplitView> m_split;
    QPointer<BaseWidget> m_page;

    // Puts the page on a fresh split view and waits up to 5 seconds for its state, giving nullptr
    // if none appears. The cast is unchecked, so State must be the state class that belongs to the
    // page passed in.
    template <class State> State* open(BaseWidget* page) {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        m_split->setSecondary(new QWidget);
        m_page = page;
        m_split->push(page);
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        return static_cast<State*>(m_page->state());
    }
    // Says only that no load is running; an empty or failed list counts as settled too, so callers
    // check the rows separately.
    static bool settled(PagedListWidget* list) { return list && !list->list()->isLoading(); }
    // Turns the callback into a blocking wait and hands its end-of-list flag to the caller through
    // the optional.
    static void loadMore(PagedList* list, std::optional<bool>* end) {
        bool done = false;
        list->loadMore([&](bool noMore) {
            *end = noMore;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    }
    // Page numbers in the order they were requested. They stay Json, so a page sent as the text
    // "1" would not equal Json(1).
    std::vector<Json> sentPages(const char* path) {
        std::vector<Json> pages;
        for (const Json& entry : f.requests(path))
            pages.push_back(entry["params"]["page"]);
        return pages;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() { f.resetAll(); }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }

    // Eighteen orders at 15 a page: page 1 brings 15 and page 2 the other 3. That short page does
    // not end the list; the empty page 3 does. The refresh starts again at page 1 and replaces the
    // rows, leaving 15 rather than 33.
    void ordersPageToTheEndAndRefresh() {
        QVERIFY(!f.logIn("chen_mo").isEmpty());
        auto* state = open<MineVrecordPageState>(new MineVrecordPage(QStringLiteral("2")));
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state->listWidget()), 20000);
        PagedList* list = state->listWidget()->list();
        QCOMPARE(list->model()->rowCount(), 15);
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Rows);
        std::optional<bool> end;
        loadMore(list, &end);
        QCOMPARE(list->model()->rowCount(), 18);
        QCOMPARE(end, std::optional<bool>(false));
        loadMore(list, &end);
        QCOMPARE(list->model()->rowCount(), 18);
        QCOMPARE(end, std::optional<bool>(true));
        bool refreshed = false;
        list->refresh([&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 20000);
        QCOMPARE(list->model()->rowCount(), 15);
        // Comparing the whole sequence also catches a surplus or repeated request.
        QCOMPARE(sentPages("/api/order/orderList"),
                 std::vector<Json>({Json(1), Json(2), Json(3), Json(1)}));
        for (const Json& entry : f.requests("/api/order/orderList")) {
            // The type travels as the text given to the page, the limit as a number.
            QCOMPARE(entry["params"]["type"], Json("2"));
            QCOMPARE(entry["params"]["limit"], Json(15));
        }
    }

    void orderTypeFromTheRoute_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("sent");
        // The argument is passed on as it stands; a null one is sent as "0".
        QTest::newRow("vip") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("none") << QString() << QStringLiteral("0");
    }
    void orderTypeFromTheRoute() {
        QFETCH(QString, argument);
        QFETCH(QString, sent);
        QVERIFY(!f.logIn("lin_xiaoyu").isEmpty());
        auto* state = open<MineVrecordPageState>(new MineVrecordPage(argument));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state->listWidget()), 20000);
        // A load-more of the previous page may still arrive; this page's first request is the
        // last one for page 1.
        Json firstPage;
        for (const Json& entry : f.requests("/api/order/orderList"))
            if (entry["params"]["page"] == 1)
                firstPage = entry["params"];
        QCOMPARE(firstPage["type"], Json(sent.toStdString()));
        // lin_xiaoyu has two VIP orders and none of kind 0.
        QCOMPARE(state->listWidget()->shown(), sent == QLatin1String("1")
                                                   ? PagedListWidget::Shown::Rows
                                                   : PagedListWidget::Shown::Empty);
    }

    void copyingAnOrderNumber() {
        QVERIFY(!f.logIn("lin_xiaoyu").isEmpty());
        auto* state = open<MineVrecordPageState>(new MineVrecordPage(QStringLiteral("1")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state->listWidget()), 20000);
        RefreshListView* view = state->listWidget()->listView();
        const QModelIndex first = view->model()->index(0, 0);
        const auto item = JsonListModel::itemOf(first);
        QVERIFY(item);
        auto* delegate = static_cast<MineOrderRowDelegate*>(view->itemDelegate());
        // Worked out from the row's visual rectangle, so it is in viewport coordinates and its
        // centre can be clicked directly.
        const QRect copy = delegate->copyRect(view->visualRect(first), *item);
        // Emptied first, so that the empty text after the first click proves that click copied
        // nothing.
        QGuiApplication::clipboard()->clear();
        // Elsewhere on the row nothing is copied.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(first).center() + QPoint(0, 20));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, copy.center());
        // The copied text is the label, a full-width colon and the id, not the bare number.
        const QString expected = Utils::txt("ddbh") + QStringLiteral("：") +
                                 QString::number((*item)["id"].get<qint64>());
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(f.toastText(), Utils::txt("fzcgl"));
        QCOMPARE(MineOrderRowDelegate::orderLabel(Json{{"id", 812}}),
                 Utils::txt("ddbh") + QStringLiteral("：812"));
    }

    // A failed load-more is retried for the same page, which is then appended.
    void failedLoadMoreRetriesTheSamePage() {
        QVERIFY(!f.logIn("chen_mo").isEmpty());
        auto* state = open<MineConsumptionPageState>(new MineConsumptionPage);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state->listWidget()), 20000);
        PagedList* list = state->listWidget()->list();
        QCOMPARE(list->model()->rowCount(), 15);
        // Set only once page 1 has arrived, so the single failure falls on page 2 and the retry
        // gets through.
        f.server->faults().set("/api/user/listMoneyDetail", *Fault::parse("http502,times:1"));
        std::optional<bool> end;
        loadMore(list, &end);
        // The frame's list keeps the rows of a failed later page and offers the retry below.
        QVERIFY(list->hasNetError());
        QCOMPARE(list->model()->rowCount(), 15);
        list->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!list->hasNetError() && list->model()->rowCount() == 18, 20000);
        QCOMPARE(list->model()->rowCount(), 18);
        // Page 2 appears twice and page 3 not at all: the failure did not advance the page
        // counter.
        QCOMPARE(sentPages("/api/user/listMoneyDetail"),
                 std::vector<Json>({Json(1), Json(2), Json(2)}));
        for (const Json& entry : f.requests("/api/user/listMoneyDetail")) {
            // The key must be sent with a null value, which differs from leaving it out; its
            // presence is checked before it is read.
            QVERIFY(entry["params"].contains("last_ix"));
            QVERIFY(entry["params"]["last_ix"].is_null());
            QCOMPARE(entry["params"]["limit"], Json(15));
        }
    }

    void refusedWithDataIsAPage() {
        QVERIFY(!f.logIn("chen_mo").isEmpty());
        // Swapped in before the page opens, because opening it starts the first load.
        RouteSwap swap(*f.server, "/api/user/listMoneyDetail", [](const RouteTable::Request&) {
            return RouteTable::Reply{
                RouteTable::envelope(0, "x", Json::array({{{"coin", 5}, {"type", 1}}})), 200};
        });
        auto* state = open<MineConsumptionPageState>(new MineConsumptionPage);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state->listWidget()), 20000);
        // The reply's one record becomes a row although its envelope carries 0 as the first
        // argument.
        QCOMPARE(state->listWidget()->list()->model()->rowCount(), 1);
    }

    void spendingTexts_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("movement");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("source");
        QTest::newRow("income") << QByteArray(R"({"type":1,"coin":100,"source_str":"充值"})")
                                << QStringLiteral("+ 100") << true << QStringLiteral("充值");
        QTest::newRow("spending") << QByteArray(R"({"type":2,"coin":100,"source_str":"解锁"})")
                                  << QStringLiteral("- 100") << false << QStringLiteral("解锁");
        // A missing type counts as spending, a coin given as text reads like a number, and a
        // missing source falls back to a fixed text.
        QTest::newRow("no type, no source") << QByteArray(R"({"coin":"7"})")
                                            << QStringLiteral("- 7") << false << Utils::txt("zwsj");
    }
    void spendingTexts() {
        QFETCH(QByteArray, record);
        QFETCH(QString, movement);
        QFETCH(bool, income);
        QFETCH(QString, source);
        const Json item = Json::parse(record.toStdString());
        QCOMPARE(MineSpendingRowDelegate::movement(item), movement);
        QCOMPARE(MineSpendingRowDelegate::isIncome(item), income);
        QCOMPARE(MineSpendingRowDelegate::source(item), source);
    }
};

QTEST_MAIN(TestMineRecords)
#include "test_mine_records.moc"
