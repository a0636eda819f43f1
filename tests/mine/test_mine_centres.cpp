// The VIP and coin centres and their payment-channel sheet against the stand-in: the channels of
// a product, balance and online payments with every answer the server gives, the centres'
// products, selection, placeholders and their rebuild from the store.
#include "api/home_api.h"
#include "api/user_api.h"
#include "cards/subscript_sheet.h"
#include "core/centre_routes.h"
#include "core/demo_content.h"
#include "mine/mine_centre_parts.h"
#include "mine/mine_gold_center_page.h"
#include "mine/mine_pay_sheet.h"
#include "mine/mine_vip_center_page.h"
#include "mine/nvideo_url_minxin.h"
#include "mine_test_support.h"
#include "overlays/loading_overlay.h"
#include "page/split_view.h"
#include "theme/desktop_extension.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

// The outcome tables further down hold whole replies in their columns. QTest stores each cell as a
// QVariant, so the type is made known to the meta-type system here. An empty optional means that
// no reply came.
Q_DECLARE_METATYPE(std::optional<RawResponseModel>)

namespace {

// Returns the optional rather than the bare reply, so that its rows have the same column type as
// the rows with no reply at all.
std::optional<RawResponseModel> replyOf(int status, const QString& msg, const Json& data) {
    RawResponseModel reply;
    reply.status = status;
    reply.msg = msg;
    reply.data = data;
    return reply;
}

// Two channels in a known order, the balance one second, so tests can tell a sheet that keeps the
// order of "pay" from one that sorts it or filters it.
const Json kMixed = Json::parse(R"({"id": 1, "promo_price_yuan": "30.00",
    "pay": [{"channel": "alipay", "name": "支付宝"}, {"channel": "money", "name": "金币余额支付"}]})");

/// Puts a route's own handler back when the test ends.
struct RouteSwap {
    // The path must already have a handler, since the result of find is dereferenced. The handler
    // is copied in the initialiser list, before the body puts the new one in its place; taken any
    // later, the copy would be of the replacement.
    RouteSwap(StandinServer& server, const std::string& path, RouteTable::Handler handler)
        : m_server(server), m_path(path), m_normal(*server.routes().find(path)) {
        server.routes().add(path, std::move(handler));
    }
    // Runs also when a failed check returns from the test early, so the replacement cannot reach
    // the next test.
    ~RouteSwap() { m_server.routes().add(m_path, m_normal); }
    StandinServer& m_server;
    std::string m_path;
    RouteTable::Handler m_normal;
};

/// More products of a kind in the stand-in, copies of its own with ids of their own, until the
/// test ends.
struct MoreProducts {
    // The total is the length the list ends up with, not the number added. Four products and a
    // total of 12 give eight copies with ids 900 to 907; the fifth copy starts again at the first
    // product. A list that is already long enough gets none. The list must not be empty, because
    // its size is the divisor of the remainder. Make the object before the page is opened, as the
    // page takes its products from its load.
    MoreProducts(StandinServer& server, bool vip, int total) : m_server(server), m_vip(vip) {
        std::lock_guard lock(m_server.content()->mutex);
        Json& list = products();
        // A full copy, used twice: the loop takes its products from it while the list itself
        // grows, and the destructor puts it back.
        m_saved = list;
        for (int i = 0; int(list.size()) < total; ++i) {
            Json copy = m_saved[size_t(i) % m_saved.size()];
            copy["id"] = 900 + i;
            list.push_back(copy);
        }
    }
    // The whole list is put back, so whatever was added goes without being looked up by id.
    ~MoreProducts() {
        std::lock_guard lock(m_server.content()->mutex);
        products() = m_saved;
    }
    // Takes no lock itself: the constructor and the destructor hold the content's mutex around
    // each use of the reference.
    Json& products() {
        return m_vip ? m_server.content()->vipProducts : m_server.content()->coinProducts;
    }
    StandinServer& m_server;
    bool m_vip;
    Json m_saved;
};

} // namespace

// Runs the two centre pages and the payment sheet against a server that is started once and reset
// before each test. A test usually fills the user store, opens a page in a split view, acts
// through the page's state or the sheet, and then compares what can be seen from outside: the
// requests logged, the toast, the routes asked for and the store. Tests of the pure functions need
// neither page nor user.
class TestMineCentres : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // Guarded pointers: they turn null when the widget is deleted, which is how tests see that a
    // page has closed.
    QPointer<SplitView> m_split;
    QPointer<BaseWidget> m_page;

    // Shows a split view, pushes the page onto it and waits for the page to have a state, not for
    // its products. Gives null when no state appears in five seconds or the page has gone by then.
    // The cast is unchecked, so State must be the type this page really makes, or a base of it.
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
    // Like open, but also waits for the end of loading. Each poll looks at m_page before it asks
    // the state, because a refused load closes the page and the state pointer must not be used
    // after that.
    template <class State> State* openLoaded(BaseWidget* page) {
        State* state = open<State>(page);
        if (!state || !QTest::qWaitFor([&] { return m_page && !state->isLoading(); }, 20000))
            return nullptr;
        return state;
    }
    // Logs in and then fetches the user, since the tests read the balance and the membership from
    // the store. The fetch leaves its own entry in the request log, so tests that look for later
    // user requests clear the log afterwards.
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    // Looks the sheet up afresh each time, so it tells whether a sheet is still there without
    // holding a pointer to one that may have been deleted. Null when there is no host or no sheet.
    static MinePaySheet* sheet() {
        QWidget* host = OverlayLayer::instance().host();
        return host ? host->findChild<MinePaySheet*>() : nullptr;
    }
    // Finds a descendant at any depth by its object name; null when there is none, so a renamed
    // widget shows up at the caller.
    static QWidget* named(QWidget* root, const char* name) {
        return root->findChild<QWidget*>(QLatin1String(name));
    }
    /// The sheet's submit, then the wait until its reply has been handled.
    void submitAndWait(MinePaySheet* s) {
        // The loading count is compared right after the call, without waiting: submit has to raise
        // it before it returns. The fall back to 0 marks the reply as handled. The sheet needs a
        // channel for this, as one without channels raises no loading.
        s->submit();
        QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, 20000);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    // Runs before each data row too, so an exchange or paying mode set by one row is back to its
    // default for the next.
    void init() {
        f.resetAll();
        CentreRoutes::reset(*f.server);
    }
    // Runs after failed tests as well. Sheets left open are deleted first, through their common
    // base class so that both kinds go, and before the window is cleared; otherwise sheet() could
    // find an old one in the next test.
    void cleanup() {
        if (QWidget* host = OverlayLayer::instance().host())
            qDeleteAll(host->findChildren<BottomSheet*>());
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }

    void exchangeOutcomes_data() {
        // Status decides between success and failure, and data decides whose words a refusal
        // shows: with data the server's message, with null data the same general text as for no
        // reply. Only a success asks for the user to be reloaded.
        QTest::addColumn<std::optional<RawResponseModel>>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("reload");
        QTest::newRow("no reply") << std::optional<RawResponseModel>() << Utils::txt("dhhs")
                                  << false;
        QTest::newRow("ok with data")
            << replyOf(1, "兑换成功", Json{{"money", 1}}) << Utils::txt("dhhc") << true;
        // The server charged: a success, whatever data it sends back.
        QTest::newRow("ok, data null") << replyOf(1, "", nullptr) << Utils::txt("dhhc") << true;
        QTest::newRow("refused with data") << replyOf(0, "金币余额不足", Json::object())
                                           << QStringLiteral("金币余额不足") << false;
        QTest::newRow("refused, data null")
            << replyOf(0, "金币余额不足", nullptr) << Utils::txt("dhhs") << false;
    }
    void exchangeOutcomes() {
        QFETCH(std::optional<RawResponseModel>, reply);
        QFETCH(QString, toast);
        QFETCH(bool, reload);
        const auto out = MinePaySheet::exchangeOutcome(reply);
        QCOMPARE(out.toast.value_or(QStringLiteral("<none>")), toast);
        QCOMPARE(out.reloadUser, reload);
        QVERIFY(out.openUrl.isEmpty());
    }

    void payingOutcomes_data() {
        // An online payment succeeds only with an address to open. Status 1 with a missing, null
        // or empty payUrl gives the general failure text and no address.
        QTest::addColumn<std::optional<RawResponseModel>>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("url");
        const QString none = QStringLiteral("<none>");
        QTest::newRow("address") << replyOf(1, "", Json{{"payUrl", "https://pay.example/1"}})
                                 << none << QStringLiteral("https://pay.example/1");
        QTest::newRow("no address")
            << replyOf(1, "", Json::object()) << Utils::txt("cddsb") << QString();
        QTest::newRow("null address")
            << replyOf(1, "", Json{{"payUrl", nullptr}}) << Utils::txt("cddsb") << QString();
        QTest::newRow("empty address")
            << replyOf(1, "", Json{{"payUrl", ""}}) << Utils::txt("cddsb") << QString();
        // Null data is not the same as an object without payUrl: here the server's own message is
        // shown, although the status is 1.
        QTest::newRow("ok, data null")
            << replyOf(1, "稍后再试", nullptr) << QStringLiteral("稍后再试") << QString();
        QTest::newRow("refused") << replyOf(0, "通道维护", Json::object())
                                 << QStringLiteral("通道维护") << QString();
        QTest::newRow("no reply") << std::optional<RawResponseModel>() << QString() << QString();
    }
    void payingOutcomes() {
        QFETCH(std::optional<RawResponseModel>, reply);
        QFETCH(QString, toast);
        QFETCH(QString, url);
        const auto out = MinePaySheet::payingOutcome(reply);
        QCOMPARE(out.toast.value_or(QStringLiteral("<none>")), toast);
        QCOMPARE(out.openUrl, url);
    }

    void sheetShowsChannelsInOrderAndMovesTheMark() {
        f.show(new QWidget);
        MinePaySheet* s = NVideoURLMinxin::showPayAlert(nullptr, kMixed, QStringLiteral("说明"));
        QVERIFY(s);
        QCOMPARE(s->channelCount(), 2);
        QCOMPARE(s->channelAt(0), QStringLiteral("alipay"));
        QCOMPARE(s->channelAt(1), QStringLiteral("money"));
        QCOMPARE(s->selected(), 0);
        // The price text goes in unchanged, decimals included, followed by the currency text. The
        // button on the centre pages shows the whole number only.
        QCOMPARE(qobject_cast<QLabel*>(named(s, "payAmount"))->text(),
                 QStringLiteral("30.00") + Utils::txt("rmbd"));
        QCOMPARE(qobject_cast<QLabel*>(named(s, "payNotice"))->text(), QStringLiteral("说明"));
        MineTest::tap(named(s, "payChannel1"));
        QCOMPARE(s->selected(), 1);
        MineTest::tap(named(s, "payClose"));
        // The wait allows for a sheet that is removed only after the tap has returned.
        QTRY_VERIFY(!sheet());
        // A new sheet starts at the first channel again.
        s = NVideoURLMinxin::showPayAlert(nullptr, kMixed, {});
        QCOMPARE(s->selected(), 0);
        QCOMPARE(MinePaySheet::iconOf(QStringLiteral("usdt")), QStringLiteral("ov_us_n"));
        QVERIFY(!MinePaySheet::iconOf(QStringLiteral("paypal")).isEmpty());
    }

    // The club sheet and the payment sheet stand on one bottom sheet: each way of closing it
    // closes the sheet alone, the page under it stays, and keys meant for that page go nowhere
    // while the sheet is open.
    void sheetsCloseFirstAndAlone_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("how");
        // Two sheets by six ways make 12 rows; the Esc row for the payment sheet makes 13.
        for (const char* sheet : {"club", "pay"})
            for (const char* how : {"Alt+Left", "Alt+Left on the page", "Back key", "mouse back",
                                    "backdrop", "close mark"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(sheet, how)))
                    << QString::fromLatin1(sheet) << QString::fromLatin1(how);
        // The club sheet leaves Esc alone, as it always has.
        QTest::newRow("pay, Esc") << QStringLiteral("pay") << QStringLiteral("Esc");
    }
    void sheetsCloseFirstAndAlone() {
        QFETCH(QString, sheet);
        QFETCH(QString, how);
        m_split = new SplitView;
        f.show(m_split);
        // Without an active window there is no focus widget, and the focus check further down
        // would fail whatever the sheet did.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        m_split->setMainPage(new QWidget);
        m_split->setSecondary(new QWidget);
        // A line edit serves as the page because it shows leaks: a key that gets past the sheet
        // would appear as text.
        auto* field = new QLineEdit;
        m_split->push(field);
        QTRY_VERIFY(field->isVisible());
        field->setFocus();
        // The secondary page counts as one and the field as the second, so a back step that
        // reaches the split view shows as a drop to 1.
        QCOMPARE(m_split->pageCount(), 2);

        const bool club = sheet == QLatin1String("club");
        const Json item = {{"user", {{"aff", 9}, {"post_club_month", 30}}}};
        // The cast gives both branches of the conditional one type, the common base. The guarded
        // pointer matters because closing may delete the sheet before the checks below.
        QPointer<BottomSheet> open = club ? static_cast<BottomSheet*>(new SubscriptSheet(
                                                OverlayLayer::instance().host(), item, 100, {}))
                                          : NVideoURLMinxin::showPayAlert(nullptr, kMixed, {});
        QVERIFY(open && open->isVisible());
        // The sheet takes the focus as it opens. The key after this is sent straight to the field
        // all the same, and must still have no effect there.
        QCOMPARE(QApplication::focusWidget(), open.data());
        QTest::keyClick(field, Qt::Key_A);
        QVERIFY(field->text().isEmpty());

        // One way of closing for each row. The "on the page" row sends its key to the field under
        // the sheet, the backdrop row clicks near the sheet's corner, away from the panel, and the
        // last branch is the close mark, whose object name differs between the two sheets.
        if (how == QLatin1String("Esc"))
            QTest::keyClick(open, Qt::Key_Escape);
        else if (how == QLatin1String("Alt+Left"))
            QTest::keyClick(open, Qt::Key_Left, Qt::AltModifier);
        else if (how == QLatin1String("Alt+Left on the page"))
            QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
        else if (how == QLatin1String("Back key"))
            QTest::keyClick(open, Qt::Key_Back);
        else if (how == QLatin1String("mouse back"))
            QTest::mouseClick(open->panel(), Qt::BackButton);
        else if (how == QLatin1String("backdrop"))
            QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, 5));
        else
            MineTest::tap(named(open, club ? "sheetClose" : "payClose"));
        // Checked without waiting: a closed sheet may be deleted or still exist, but it must be
        // hidden at once. The page count shows that the same key or click was not also taken as a
        // step back.
        QVERIFY(!open || !open->isVisible());
        QCOMPARE(m_split->pageCount(), 2);
        // Once the sheet has gone, the back key is the page's again.
        QTest::keyClick(f.window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(m_split->pageCount(), 1);
    }

    void sheetWithoutChannelsSubmitsNothing() {
        f.show(new QWidget);
        // The product has no "pay" list at all, so there is nothing to select and submit has to
        // return without a loading overlay or a request to either payment route.
        MinePaySheet* s = NVideoURLMinxin::showPayAlert(nullptr, Json{{"id", 1}}, {});
        QCOMPARE(s->channelCount(), 0);
        s->submit();
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(f.requests("/api/order/exchange").empty());
        QVERIFY(f.requests("/api/order/createPaying").empty());
    }

    // A balance payment over the coin centre: exchange, then the user, and the balance card
    // follows the store without another goods list.
    void balancePaymentReloadsTheUserAndTheCentreFollows_data() {
        // The mode travels as an int, so the enum needs no meta-type of its own; the test casts it
        // back.
        QTest::addColumn<int>("mode");
        QTest::newRow("ok with data") << int(CentreRoutes::Exchange::Normal);
        QTest::newRow("ok, data null") << int(CentreRoutes::Exchange::OkNullData);
    }
    void balancePaymentReloadsTheUserAndTheCentreFollows() {
        QFETCH(int, mode);
        CentreRoutes::setExchange(*f.server, CentreRoutes::Exchange(mode));
        loadUser("chen_mo");
        // Taken before the payment, as the expected balance is worked out from it.
        const qint64 before = BaseStore::instance().user()->money;
        auto* state = openLoaded<MineGoldCenterPageState>(new MineGoldCenterPage);
        QVERIFY(state);
        QTRY_COMPARE(state->balance()->text(), QString::number(before));
        // Drops the requests of the login and of the page's own load, so the log from here on
        // holds what follows the payment.
        f.server->log().clear();
        const Json month = f.server->content()->vipProducts[0];
        MinePaySheet* s = NVideoURLMinxin::showPayAlert(state, month, {});
        // The balance channel is the fourth of this product. The next line checks that, so a
        // change in the product data fails there and not in the payment.
        s->select(3);
        QCOMPARE(s->channelAt(3), QStringLiteral("money"));
        submitAndWait(s);
        QCOMPARE(f.toastText(), Utils::txt("dhhc"));
        // The contact list request is left out because it is no part of the payment. The rest is
        // compared as a whole list, which checks the order too: the exchange first, then the user,
        // once each.
        const auto paid = [this] {
            QStringList paths;
            for (const QString& path : f.apiPaths())
                if (path != QLatin1String("/api/home/getContactList"))
                    paths << path;
            return paths;
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            paid(), QStringList({"/api/order/exchange", "/api/user/userInfo"}), 20000);
        QCOMPARE(f.requests("/api/order/exchange")[0]["params"]["product_id"], Json(1));
        const qint64 cost = month["coins"].get<qint64>();
        // The card must show the old balance less the product's price in coins, in both rows: the
        // server charges even when its data is null.
        QTRY_COMPARE_WITH_TIMEOUT(state->balance()->text(), QString::number(before - cost), 20000);
        QCOMPARE(BaseStore::instance().user()->vip_level, 1);
        // No new goods list was asked for, so the card changed through the store alone. The sheet
        // stays open after a successful payment.
        QVERIFY(f.requests("/api/order/goodsList").empty());
        QVERIFY(sheet());
    }

    void balancePaymentRefusals_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("toast");
        QTest::newRow("balance too low, data {}")
            << QByteArray("zhao_ran") << int(CentreRoutes::Exchange::Normal)
            << QStringLiteral("金币余额不足，请先充值");
        QTest::newRow("refused, data null")
            << QByteArray("chen_mo") << int(CentreRoutes::Exchange::RefusedNull)
            << Utils::txt("dhhs");
    }
    void balancePaymentRefusals() {
        QFETCH(QByteArray, user);
        QFETCH(int, mode);
        QFETCH(QString, toast);
        CentreRoutes::setExchange(*f.server, CentreRoutes::Exchange(mode));
        loadUser(user.constData());
        f.show(new QWidget);
        f.server->log().clear();
        MinePaySheet* s =
            NVideoURLMinxin::showPayAlert(nullptr, f.server->content()->vipProducts[0], {});
        s->select(3);
        submitAndWait(s);
        QCOMPARE(f.toastText(), toast);
        // The check after this is for something that must not happen; the pause gives a wrongly
        // sent user request time to reach the log.
        QTest::qWait(200);
        QVERIFY(f.requests("/api/user/userInfo").empty());
        // After a refusal the sheet stays open with its channel still marked, so another can be
        // chosen.
        QVERIFY(sheet());
        QCOMPARE(s->selected(), 3);
    }

    // The page and the sheet gone before the reply: the charged balance still reaches the store.
    void closedPageStillGetsTheStoreUpdated() {
        loadUser("chen_mo");
        const qint64 before = BaseStore::instance().user()->money;
        auto* state = openLoaded<MineVIPCenterPageState>(new MineVIPCenterPage);
        QVERIFY(state);
        // Holds the reply back, so that the sheet and the page are deleted while the request is
        // still under way.
        f.server->faults().set("/api/order/exchange", Fault::delay(300));
        MinePaySheet* s = state->pay();
        QVERIFY(s);
        s->select(3);
        s->submit();
        // Deleted directly instead of closed, and the window after it: whatever handles the reply
        // must not depend on either of them.
        delete s;
        f.clearWindow();
        QVERIFY(!m_page);
        // The first product is the one selected by default and costs 300 coins.
        QTRY_COMPARE_WITH_TIMEOUT(BaseStore::instance().user()->money, before - 300, 20000);
        // The loading overlay has to come down although the sheet that raised it no longer exists.
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, 20000);
    }

    void onlinePayment_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("toast");
        QTest::newRow("address") << int(CentreRoutes::Paying::Normal) << true << QString();
        QTest::newRow("empty address")
            << int(CentreRoutes::Paying::EmptyUrl) << false << Utils::txt("cddsb");
        QTest::newRow("no address")
            << int(CentreRoutes::Paying::NoUrl) << false << Utils::txt("cddsb");
        QTest::newRow("refused") << int(CentreRoutes::Paying::Refused) << false
                                 << QStringLiteral("支付通道维护中，请稍后再试");
    }
    void onlinePayment() {
        QFETCH(int, mode);
        QFETCH(bool, opens);
        QFETCH(QString, toast);
        CentreRoutes::setPaying(*f.server, CentreRoutes::Paying(mode));
        loadUser("chen_mo");
        auto* state = openLoaded<MineVIPCenterPageState>(new MineVIPCenterPage);
        QVERIFY(state);
        // The argument is an index, not an id: 1 is the second product, whose id is 2, as the
        // request below shows. No channel is selected in this test, so the sheet's first one is
        // sent.
        state->selectProduct(1);
        MinePaySheet* s = state->pay();
        QVERIFY(s);
        submitAndWait(s);
        const auto sent = f.requests("/api/order/createPaying");
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0]["params"]["pay_way"], Json("alipay"));
        QCOMPARE(sent[0]["params"]["pay_type"], Json("online"));
        QCOMPARE(sent[0]["params"]["product_id"], Json(2));
        // Either the address is opened or a toast is shown, never both. The fixture collects the
        // opened addresses.
        if (opens) {
            QCOMPARE(f.opened.size(), 1);
            QVERIFY(f.opened[0].toString().startsWith(NetTest::q(f.server->filesUrl() + "/pay/")));
            QCOMPARE(f.toastText(), QString());
        } else {
            QVERIFY(f.opened.isEmpty());
            QCOMPARE(f.toastText(), toast);
        }
        // The sheet stays open whether or not an address came, and an online payment never touches
        // the exchange route.
        QVERIFY(sheet());
        QVERIFY(f.requests("/api/order/exchange").empty());
    }

    void vipCentreShowsProductsAndFollowsTheSelection() {
        loadUser("lin_xiaoyu");
        auto* state = openLoaded<MineVIPCenterPageState>(new MineVIPCenterPage);
        QVERIFY(state);
        QTRY_COMPARE(state->cards().size(), 4);
        QVERIFY(state->cards()[0]->isSelected());
        // The card shows the whole part of the price only, "30" for "30.00".
        QCOMPARE(state->cards()[0]->priceText(), QStringLiteral("30"));
        QVERIFY(state->cards()[0]->badge());
        QVERIFY(!state->cards()[1]->badge());
        QCOMPARE(state->purchaseBar()->buttonText(), Utils::txt("ljzf") + QStringLiteral(" ¥30"));
        QCOMPARE(state->rightRows(), 4);
        QCOMPARE(state->headerVipLine()->text(),
                 MineVIPCenterPageState::vipLine(2, BaseStore::instance().user()->vip_str,
                                                 QStringLiteral("2026-03-02 21:14:08")));
        MineTest::tap(state->cards()[2]);
        // The size is checked first so that the index is good on each poll, and the cards are
        // asked for again instead of being kept from before the tap.
        QTRY_VERIFY(state->cards().size() == 4 && state->cards()[2]->isSelected());
        QVERIFY(!state->cards()[0]->isSelected());
        QCOMPARE(state->purchaseBar()->buttonText(), Utils::txt("ljzf") + QStringLiteral(" ¥268"));
        MinePaySheet* s = state->pay();
        QCOMPARE(qobject_cast<QLabel*>(named(s, "payAmount"))->text(),
                 QStringLiteral("268.00") + Utils::txt("rmbd"));
        QVERIFY(qobject_cast<QLabel*>(named(s, "payNotice"))
                    ->text()
                    .contains(QStringLiteral("会员权益")));
        // The sheet is removed before the taps on the page under it.
        delete s;
        MineTest::tap(state->purchaseBar()->serviceLine());
        MineTest::tap(named(state->widget()->window(), "recordLink"));
        // The record page's number matches the goods type: 1 here, 2 in the coin centre.
        QCOMPARE(f.routes, QStringList({"/mineservicepage", "/minevrecordpage/1"}));
        // One goods list for the whole test: selecting another product works from what is already
        // loaded.
        QCOMPARE(f.requests("/api/order/goodsList").size(), size_t(1));
        QCOMPARE(f.requests("/api/order/goodsList")[0]["params"]["type"], Json(1));
    }

    void vipLines_data() {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QString>("expired");
        QTest::addColumn<QString>("line");
        // The text has two marks: "000" becomes the membership's name and "##" its end date. The
        // rows copy the template first, because replace changes the string it is called on.
        const QString tmpl =
            Utils::txt("gfbpf").replace(QStringLiteral("000"), QStringLiteral("年度会员"));
        // The time is dropped and the dashes become slashes: "2025-03-04 12:00:00" gives
        // "2025/03/04".
        QTest::newRow("member") << qint64(1) << QStringLiteral("2025-03-04 12:00:00")
                                << QString(tmpl).replace(QStringLiteral("##"),
                                                         QStringLiteral("2025/03/04"));
        QTest::newRow("no date") << qint64(1) << QString()
                                 << QString(tmpl).replace(QStringLiteral("##"), QString());
        // Level 0 gives the fixed text even though a name and a date are passed in: the level
        // alone decides.
        QTest::newRow("not a member")
            << qint64(0) << QStringLiteral("2025-03-04 12:00:00") << Utils::txt("jindgg");
    }
    void vipLines() {
        QFETCH(qint64, level);
        QFETCH(QString, expired);
        QFETCH(QString, line);
        QCOMPARE(MineVIPCenterPageState::vipLine(level, QStringLiteral("年度会员"), expired), line);
    }

    void prices_data() {
        // The price is cut at the dot, not rounded, so "68.8" gives "68". Text without a dot comes
        // back whole, and empty text stays empty.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("integer");
        QTest::newRow("30.00") << QStringLiteral("30.00") << QStringLiteral("30");
        QTest::newRow("68.8") << QStringLiteral("68.8") << QStringLiteral("68");
        QTest::newRow("no dot") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("empty") << QString() << QString();
    }
    void prices() {
        QFETCH(QString, price);
        QFETCH(QString, integer);
        QCOMPARE(MineCentre::priceInteger(price), integer);
    }

    void centreLoadFailures_data() {
        QTest::addColumn<bool>("vip");
        QTest::newRow("vip") << true;
        QTest::newRow("coins") << false;
    }
    void centreLoadFailures() {
        QFETCH(bool, vip);
        // No reply: the placeholder, whose tap asks once more.
        f.server->faults().set("/api/order/goodsList", *Fault::parse("http502,times:1"));
        BaseWidget* page = vip ? static_cast<BaseWidget*>(new MineVIPCenterPage)
                               : static_cast<BaseWidget*>(new MineGoldCenterPage);
        // Opened without waiting for a load, through the base that both states share, so the same
        // checks serve both centres.
        auto* state = open<MineCentreState>(page);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->isNetError(), 20000);
        // Exactly one request: the page does not try again by itself. The fault covers one request
        // only, so the one sent by the tap gets a normal answer.
        QCOMPARE(f.requests("/api/order/goodsList").size(), size_t(1));
        QTRY_VERIFY(state->errorPlaceholder()->isVisible());
        MineTest::tap(state->errorPlaceholder());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QVERIFY(!state->isNetError());
        QCOMPARE(f.requests("/api/order/goodsList").size(), size_t(2));
        QCOMPARE(f.requests("/api/order/goodsList")[1]["params"]["type"], Json(vip ? 1 : 2));
    }

    void refusedLoadClosesThePage() {
        // A refusal that carries data; one without data is a network error.
        RouteSwap swap(*f.server, "/api/order/goodsList", [](const RouteTable::Request&) {
            return RouteTable::Reply{RouteTable::envelope(0, "商品暂不可用", Json::object()), 200};
        });
        // The returned state is not used, since the page closes itself on this answer; its end is
        // seen through m_page.
        open<MineCentreState>(new MineGoldCenterPage);
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), QStringLiteral("商品暂不可用"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page, 20000);
    }

    // Products past the row's width are reached with the wheel over the row and by a drag; a
    // drag selects nothing, a click still does.
    void vipProductsReachedByWheelAndDrag() {
        loadUser("lin_xiaoyu");
        MoreProducts more(*f.server, true, 12);
        auto* state = openLoaded<MineVIPCenterPageState>(new MineVIPCenterPage);
        QVERIFY(state);
        QTRY_COMPARE(state->cards().size(), 12);
        auto* row = qobject_cast<QScrollArea*>(named(state->widget()->window(), "productRow"));
        QVERIFY(row);
        QScrollBar* sideways = row->horizontalScrollBar();
        // The row has a scroll range only once its cards are laid out, hence the wait.
        QTRY_VERIFY(sideways->maximum() > 0);
        MineProductCard* last = state->cards().last();
        // Compares in the viewport's frame and asks for the whole card; one that is partly cut off
        // does not count.
        const auto lastInView = [&] {
            const QRect at(last->mapTo(row->viewport(), QPoint(0, 0)), last->size());
            return row->viewport()->rect().contains(at);
        };
        QVERIFY(!lastInView());
        // The limit of 100 turns makes a row that takes the wheel without moving fail at the check
        // below instead of looping for ever.
        for (int i = 0; i < 100 && sideways->value() < sideways->maximum(); ++i)
            QVERIFY(ShellTest::wheelDown(row->viewport()));
        QCOMPARE(sideways->value(), sideways->maximum());
        QVERIFY(lastInView());
        // At its end the row no longer takes the wheel.
        QVERIFY(!ShellTest::wheelDown(row->viewport()));

        // A short drag on a card moves the row under the pointer and selects nothing; a long
        // one brings the row back to its start. The pointer's path is in the row's own frame.
        const QPoint middle = row->viewport()->rect().center();
        const int end = sideways->value();
        ShellTest::drag(row->viewport(), middle, 30, 10);
        // Pulling the content 30 to the right lowers the scroll value by the same 30.
        QCOMPARE(sideways->value(), end - 30);
        // A selection caused by mistake could arrive late; the pause lets it show before the
        // check.
        QTest::qWait(50);
        QVERIFY(state->cards()[0]->isSelected());
        // Much further than the row can go, so the value must stop at 0.
        ShellTest::drag(row->viewport(), middle, 2000, 25);
        QCOMPARE(sideways->value(), 0);
        QTest::qWait(50);
        QVERIFY(state->cards()[0]->isSelected());
        // A plain click straight after the drags still has to select: the drag must not leave the
        // row ignoring clicks.
        MineTest::tap(state->cards()[1]);
        QTRY_VERIFY(state->cards().size() == 12 && state->cards()[1]->isSelected());
    }

    // Five cells to a row, each a fifth of the width the four gaps leave, 57 high to 47 wide;
    // they follow the window's width.
    void coinCellsShareTheWidth() {
        loadUser("zhao_ran");
        // Seven products make one full row of five and a second with two, so the gap between rows
        // is tested too.
        MoreProducts more(*f.server, false, 7);
        auto* state = openLoaded<MineGoldCenterPageState>(new MineGoldCenterPage);
        QVERIFY(state);
        QTRY_COMPARE(state->cards().size(), 7);
        QWidget* grid = named(state->widget()->window(), "productGrid");
        QVERIFY(grid);
        const int gap = DesktopExtension::wi(13);
        for (const int windowWidth : {1138, 900}) {
            f.window->resize(windowWidth, f.window->height());
            const auto cells = state->cards();
            // With a grid 600 wide and a gap of 13, say, this is (600 - 52) / 5 = 109, the
            // remainder dropped. It is read once, before the waits, so the grid must have its new
            // width as soon as the resize returns; the cells may follow later.
            const int expected = (grid->width() - 4 * gap) / 5;
            QTRY_COMPARE(cells[0]->width(), expected);
            // Not the old fixed card: wider in the wide window, narrower in the narrow one.
            QVERIFY(windowWidth == 1138 ? expected > 114 : expected < 114);
            // The rows are placed by the next layout pass, before the screen is drawn.
            QTRY_VERIFY(std::abs(cells.last()->mapTo(grid, QPoint(0, 0)).y() - cells[0]->height() -
                                 gap) <= 2);
            for (int i = 0; i < cells.size(); ++i) {
                QCOMPARE(cells[i]->width(), expected);
                // A cell 109 wide should be about 132.2 high, so 132 and 133 both pass.
                QVERIFY(std::abs(cells[i]->height() - expected * 57.0 / 47.0) <= 1);
                // Row and column come from the index: the seventh cell, index 6, is at (1, 1).
                QCOMPARE(state->cellOf(i), std::make_pair(i / 5, i % 5));
                const QPoint at = cells[i]->mapTo(grid, QPoint(0, 0));
                // Within the pixel or two that the rounding of the layout leaves.
                QVERIFY(std::abs(at.x() - (i % 5) * (expected + gap)) <= 2);
                QVERIFY(std::abs(at.y() - (i / 5) * (cells[i]->height() + gap)) <= 2);
                QVERIFY(grid->rect().contains(QRect(at, cells[i]->size())));
            }
            // Two rows and one gap, with nothing left over above or below them.
            QCOMPARE(grid->height(), 2 * cells[0]->height() + gap);
        }
    }

    void coinCentreGridAndLinks() {
        loadUser("zhao_ran");
        auto* state = openLoaded<MineGoldCenterPageState>(new MineGoldCenterPage);
        QVERIFY(state);
        QTRY_COMPARE(state->balance()->text(), QStringLiteral("15"));
        // Five products fill exactly one row, so each has row 0 and its index as the column.
        QTRY_COMPARE(state->cards().size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(state->cellOf(i), std::make_pair(0, i));
        QVERIFY(state->cards()[0]->isSelected());
        MineTest::tap(state->cards()[4]);
        QTRY_VERIFY(state->cards().size() == 5 && state->cards()[4]->isSelected());
        QCOMPARE(state->purchaseBar()->buttonText(), Utils::txt("ljzf") + QStringLiteral(" ¥500"));
        MinePaySheet* s = state->pay();
        QCOMPARE(s->channelCount(), 5);
        QVERIFY(
            qobject_cast<QLabel*>(named(s, "payNotice"))->text().contains(QStringLiteral("金币")));
        // As in the VIP centre, the sheet goes before the taps on the page under it.
        delete s;
        MineTest::tap(state->spendingPill());
        MineTest::tap(named(state->widget()->window(), "recordLink"));
        QCOMPARE(f.routes, QStringList({"/mineconsumptionpage", "/minevrecordpage/2"}));
    }

    // The strip shows for a guest when the configuration has a hint, and goes with a login
    // through the store alone.
    void guestLoginStrip() {
        // The strip's hint comes with the configuration, so that is fetched before the page opens.
        // There is no loadUser yet, which leaves the visitor a guest.
        bool configured = false;
        reqConfig(this, [&](auto) { configured = true; });
        QTRY_VERIFY_WITH_TIMEOUT(configured, 20000);
        auto* state = openLoaded<MineGoldCenterPageState>(new MineGoldCenterPage);
        QVERIFY(state);
        QTRY_VERIFY(state->loginStrip()->isVisible());
        QVERIFY(!state->loginStrip()->marquee()->text().isEmpty());
        MineTest::tap(state->loginStrip());
        QCOMPARE(f.routes, QStringList({"/mineloginpage"}));
        // The login happens while the page is open. The single goods list below shows that the
        // strip went without the page loading again.
        loadUser("zhao_ran");
        QTRY_VERIFY(!state->loginStrip()->isVisible());
        QCOMPARE(f.requests("/api/order/goodsList").size(), size_t(1));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included below it.
QTEST_MAIN(TestMineCentres)
#include "test_mine_centres.moc"
