// The creator's money lists against the stand-in: the withdrawal records and the income details
// paged by ten, the contribution income with its balances and bills.
#include "api/user_api.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_cash_record_delegate.h"
#include "mine/mine_cash_record_page.h"
#include "mine/mine_contribution_income_page.h"
#include "mine/mine_earn_list_page.h"
#include "mine/mine_earn_record_delegate.h"
#include "mine/mine_income_bill_delegate.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "theme/style_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class TestMineMoneyPages : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // Guarded, so it reads null after the split view is destroyed and open then builds a new one.
    QPointer<SplitView> m_split;

    // Pushes the page and waits up to five seconds for its state, returning null if none appears.
    // The cast is unchecked, so State must be the class that this page really creates.
    template <class State, class Page> State* open(Page* page) {
        if (!m_split) {
            m_split = new SplitView;
            f.show(m_split);
            m_split->setMainPage(new QWidget);
            m_split->setSecondary(new QWidget);
        }
        QPointer<Page> guard(page);
        m_split->push(page);
        if (!QTest::qWaitFor([&] { return guard && guard->state() != nullptr; }, 5000))
            return nullptr;
        return static_cast<State*>(page->state());
    }
    // Logs in and waits until the user request has answered. The callback ignores its argument, so
    // any answer ends the wait. A failed check returns from this helper only, not from the test.
    // The request also lands in the log.
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    static QString txt(const char* key) { return Utils::txt(QString::fromLatin1(key)); }
    /// The keys of the screen's own among the parameters of request `index` of `path` (the
    /// client identity and the token left out).
    Json params(const char* path, size_t index) {
        const auto entries = f.requests(path);
        // An index of size_t(-1) picks the latest request. With no request it stays out of range
        // and leads to an empty object below.
        if (index == size_t(-1) && !entries.empty())
            index = entries.size() - 1;
        // A missing request gives a null value instead of failing here, so params returns an empty
        // object and the caller's comparison fails.
        const Json all = index < entries.size() ? entries[index].value("params", Json()) : Json();
        Json own = Json::object();
        if (!all.is_object())
            return own;
        // Absent keys stay absent in the result, so comparing the whole object also proves that a
        // parameter was not sent. A parameter not listed here goes unnoticed by every test, so a
        // new one has to be added.
        for (const char* key : {"source", "page", "limit", "status", "month", "quarter", "year"})
            if (all.contains(key))
                own[key] = all[key];
        return own;
    }
    /// Waits for the list's next answer after `action`.
    static bool settle(PagedList* list, const std::function<void()>& action) {
        bool changed = false;
        // Connected before the action runs, so a change signalled during the call itself is not
        // missed.
        auto c = QObject::connect(list, &PagedList::changed, [&] { changed = true; });
        action();
        const bool ok = QTest::qWaitFor([&] { return changed; }, 20000);
        // The lambda refers to the local flag, so the connection must not outlive this function.
        QObject::disconnect(c);
        return ok;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() { f.resetAll(); }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // Ten records, then four, then an empty page that marks the end; a refresh asks for page 1
    // and replaces the rows.
    void cashRecordsPaging() {
        loadUser("chen_mo");
        auto* state = open<MineCashRecordPageState>(new MineCashRecordPage);
        QVERIFY(state);
        QCOMPARE(state->title(), txt("txjl"));
        PagedList* list = state->controller()->list();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        // At least ten and not exactly ten, so a second page that is already in does not fail the
        // check.
        QVERIFY(list->model()->size() >= 10);
        QCOMPARE(params("/api/order/listWithdraw", 0),
                 Json::parse(R"({"page":1,"limit":10,"status":1})"));
        // Scrolled to its end, the list asks for more: 10, then 4, then an empty page that marks
        // the end, after which it asks no more.
        for (int round = 0; round < 5 && !list->isNoMore(); ++round) {
            // Counted before the scroll, so the wait below ends on a new request and not on an
            // earlier one.
            const int asked = int(f.requests("/api/order/listWithdraw").size());
            state->listWidget()->listView()->scrollToBottom();
            (void)QTest::qWaitFor(
                [&] {
                    return int(f.requests("/api/order/listWithdraw").size()) > asked ||
                           list->isNoMore();
                },
                5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(list->isNoMore(), 20000);
        state->listWidget()->listView()->scrollToBottom();
        // Once the end is marked, another scroll and 300 ms of waiting must not bring a fourth
        // request.
        QTest::qWait(300);
        QCOMPARE(list->model()->size(), 14);
        // Pages of 10, 4 and 0 rows make 14 rows in three requests. The short page of 4 does not
        // end the list; the empty one does.
        QCOMPARE(int(f.requests("/api/order/listWithdraw").size()), 3);
        QCOMPARE(params("/api/order/listWithdraw", 1)["page"], Json(2));
        QCOMPARE(params("/api/order/listWithdraw", 2)["page"], Json(3));
        QVERIFY(settle(list, [list] { list->refresh(); }));
        QTRY_VERIFY_WITH_TIMEOUT(int(f.requests("/api/order/listWithdraw").size()) >= 4, 20000);
        // The refresh is the fourth request, hence index 3, and starts over at page 1 instead of
        // going on to page 4.
        QCOMPARE(params("/api/order/listWithdraw", 3)["page"], Json(1));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->size() >= 10, 20000);
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Rows);
    }

    // This user has no withdrawal records, so a load that succeeds without rows must show the
    // empty view and not the error view.
    void cashRecordsEmpty() {
        loadUser("lin_xiaoyu");
        auto* state = open<MineCashRecordPageState>(new MineCashRecordPage);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->controller()->list()->isLoading(), 20000);
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Empty);
    }

    // A reply of another status that carries data is a page like any other.
    void anyStatusWithData() {
        ListConfig config;
        config.limit = 10;
        // With no key set, the rows are taken from the reply's data itself, which is a bare array
        // here.
        config.rowsKey.clear();
        ListController controller(config, {});
        RawResponseModel reply;
        // Status 0 together with data must still give a valid page: the data decides, not the
        // status.
        reply.status = 0;
        reply.data = Json::parse(R"([{"amount":"1.00"}])");
        const PagedList::Page page = controller.take(reply);
        QVERIFY(page.ok);
        QCOMPARE(int(page.rows.size()), 1);
    }

    // Type 1 gives a plus sign and blue, type 2 a minus sign and red. Any other type, or none,
    // leaves the amount unsigned but still red, so 100 shows as "100".
    void rowColours_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("added") << R"({"type":1,"coinCnt":100})"
                               << "+100" << StyleTheme::blue25Color;
        QTest::newRow("taken off") << R"({"type":2,"coinCnt":100})"
                                   << "-100" << StyleTheme::red246Color;
        QTest::newRow("other type") << R"({"type":3,"coinCnt":100})"
                                    << "100" << StyleTheme::red246Color;
        QTest::newRow("no type") << R"({"coinCnt":100})"
                                 << "100" << StyleTheme::red246Color;
    }
    void rowColours() {
        QFETCH(QString, record);
        QFETCH(QString, amount);
        QFETCH(QRgb, colour);
        const Json item = Json::parse(record.toStdString());
        QCOMPARE(MineEarnRecordDelegate::amountText(item), amount);
        QCOMPARE(MineEarnRecordDelegate::amountColor(item).rgba(), colour);
        // The colour of a withdrawal's state follows its text and not a numeric status.
        QCOMPARE(MineCashRecordDelegate::stateColor(Json{{"status_str", "成功"}}).rgba(),
                 StyleTheme::blue25Color);
        QCOMPARE(MineCashRecordDelegate::stateColor(Json{{"status_str", "审核中"}}).rgba(),
                 StyleTheme::gray153Color);
    }

    // The income details ask for the post source by ten; a failed first load offers a retry
    // that loads the same page.
    void earnListRetry() {
        loadUser("chen_mo");
        // Set before the page opens, so that its very first load is the one that fails.
        f.server->faults().set("/api/user/list_income_log", Fault::of(Fault::Kind::BadGateway));
        auto* state = open<MineEarnListPageState>(new MineEarnListPage);
        QVERIFY(state);
        QCOMPARE(state->title(), txt("symx"));
        PagedList* list = state->controller()->list();
        QTRY_VERIFY_WITH_TIMEOUT(list->hasNetError(), 20000);
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Error);
        // The fault has to go before the tap, or the retry would fail as well.
        f.server->faults().clearAll();
        // The widget currently shown is the error view, and tapping it starts the retry.
        ShellTest::tap(state->listWidget()->current());
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->size(), 10, 20000);
        // Index 0 is the failed request and index 1 the retry, which asks for page 1 again and not
        // for the next one.
        QCOMPARE(params("/api/user/list_income_log", 1),
                 Json::parse(R"({"source":"post","page":1,"limit":10})"));
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Rows);
    }

    // The snapshot's status picks the label, sign and colour: 6 adds in green, 1 and 0 take off in
    // red, and 2 shows the bare amount in red. For a coinCnt of 50, status 6 gives "+50 RMB" and
    // status 1 "-50 RMB". Withdrawal steps take their headline from descp, the royalty takes it
    // from title, and a fixed text stands in when there is none.
    void bills_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("refund") << R"({"snapshot_data":{"status":6,"descp":"退回"},"coinCnt":50})"
                                << "退回" << txt("txtk") + "：+50 RMB" << QRgb(0xFF4CAF50);
        QTest::newRow("paid out") << R"({"snapshot_data":{"status":1,"descp":"成功"},"coinCnt":50})"
                                  << "成功" << txt("txcg") + "：-50 RMB" << StyleTheme::red246Color;
        QTest::newRow("applied") << R"({"snapshot_data":{"status":0},"coinCnt":50})" << txt("zwsj")
                                 << txt("sqtx") + "：-50 RMB" << StyleTheme::red246Color;
        // A record without a snapshot is read like one with status 0.
        QTest::newRow("no snapshot") << R"({"coinCnt":50})" << txt("zwsj")
                                     << txt("sqtx") + "：-50 RMB" << StyleTheme::red246Color;
        QTest::newRow("royalty")
            << R"({"snapshot_data":{"status":2,"title":"城市笔记"},"coinCnt":120,
                   "source_member":{"tag_list":["a","b"]}})"
            << "城市笔记" << txt("gfsy") + "：120 RMB" << StyleTheme::red246Color;
    }
    void bills() {
        QFETCH(QString, record);
        QFETCH(QString, headline);
        QFETCH(QString, amount);
        QFETCH(QRgb, colour);
        const Json item = Json::parse(record.toStdString());
        QCOMPARE(MineIncomeBillDelegate::headline(item), headline);
        QCOMPARE(MineIncomeBillDelegate::amountLine(item), amount);
        QCOMPARE(MineIncomeBillDelegate::amountColor(item).rgba(), colour);
        // Only the royalty row has a tag list, so the tag line is checked for it alone: the tags
        // "a" and "b" are joined to "a#b".
        if (!MineIncomeBillDelegate::isWithdrawalStep(MineIncomeBillDelegate::kindOf(item)))
            QCOMPARE(MineIncomeBillDelegate::tagLine(item), txt("tgqy") + " a#b");
    }

    // The log without "limit", the user reloaded with the first page so that the balances follow
    // the server; the buttons open the records and the royalty withdrawal.
    void contributionIncome() {
        loadUser("chen_mo");
        UserModel stale = *BaseStore::instance().user();
        // Figures too low to be the server's, so that any total above 1 later on shows the reload
        // has replaced them.
        stale.income_total = 1;
        stale.income_royalties = 2;
        BaseStore::instance().setUser(stale);
        // loadUser has already asked for the user; clearing the log leaves just the page's own
        // requests to count.
        f.server->log().clear();
        auto* state = open<MineContributionIncomePageState>(new MineContributionIncomePage);
        QVERIFY(state);
        PagedList* list = state->controller()->list();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        // The whole object is compared, so this also shows that neither a limit nor a source was
        // sent.
        QCOMPARE(params("/api/user/list_income_log", 0), Json::parse(R"({"page":1})"));
        // The first page reloads the user: the balances follow the server, not the stale store.
        QTRY_VERIFY_WITH_TIMEOUT(BaseStore::instance().user()->income_total > 1, 20000);
        // Polled, as the label may follow the store a moment later.
        QTRY_COMPARE(state->findChild<QLabel*>("incomeTotalFigure")->text(),
                     QString::number(BaseStore::instance().user()->income_total));
        QCOMPARE(state->findChild<QLabel*>("incomeRoyaltiesFigure")->text(),
                 state->royaltiesText());
        QVERIFY(list->model()->size() > 0);
        // Counted before the refresh, so exactly one more user request must come with the new
        // first page.
        const int reloads = int(f.requests("/api/user/userInfo").size());
        QVERIFY(settle(list, [list] { list->refresh(); }));
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests("/api/user/userInfo").size()), reloads + 1, 20000);
        state->openRecords();
        state->openWithdraw();
        // The list holds both routes in the order of the two calls, and the trailing 1 belongs to
        // the withdrawal page's route.
        QCOMPARE(f.routes, (QStringList{"/minecashrecordpage", "/mineagentocashpage/1"}));
    }
};

// The class declares Q_OBJECT in a source file, so the moc output included below is needed for it
// to link.
QTEST_MAIN(TestMineMoneyPages)
#include "test_mine_money_pages.moc"
