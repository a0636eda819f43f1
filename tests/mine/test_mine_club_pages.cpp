// The club prices and the creator information against the stand-in: the price fields, the
// refusals and the save into the store; the sections loaded, and the close after a failed load.
#include "api/user_api.h"
#include "mine/mine_blogger_page.h"
#include "mine/mine_subscript_set_page.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// Drives the price form and the creator page as a user would and checks the result in three
// places: the texts on screen, the requests the test server logged, and the user in the store. The
// tests share one fixture, started once and reset before each test, and one split view that open()
// builds on demand. clubPrices needs loadUser first, since it ends by reading the user from the
// store. Server faults are set before the action that should meet them.
class TestMineClubPages : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // Becomes null when the view is deleted, which tells open() to build a new one.
    QPointer<SplitView> m_split;

    // Pushes the page and waits up to 5 seconds for its state; null means none came. The cast is
    // unchecked, so State must be the type that Page creates.
    template <class State, class Page> State* open(Page* page) {
        if (!m_split) {
            m_split = new SplitView;
            f.show(m_split);
            m_split->setMainPage(new QWidget);
            m_split->setSecondary(new QWidget);
        }
        // The page may be deleted during the wait, so the condition tests the guard before calling
        // state().
        QPointer<Page> guard(page);
        m_split->push(page);
        if (!QTest::qWaitFor([&] { return guard && guard->state() != nullptr; }, 5000))
            return nullptr;
        return static_cast<State*>(page->state());
    }
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    static QString txt(const char* key) { return Utils::txt(QString::fromLatin1(key)); }
    /// The prices among the parameters of request `index` of the club call.
    Json prices(size_t index) {
        const auto entries = f.requests("/api/postclub/create_club");
        // An index past the last request gives a null Json, so the result is an empty object and
        // the caller's comparison fails cleanly.
        const Json all = index < entries.size() ? entries[index].value("params", Json()) : Json();
        Json own = Json::object();
        // Only these three keys are copied, so other parameters cannot upset the comparison.
        for (const char* key : {"month", "quarter", "year"})
            if (all.is_object() && all.contains(key))
                own[key] = all[key];
        return own;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() { f.resetAll(); }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // Untouched or cleared prices are refused; the fields take 9 digits at most, and a saved
    // price reaches the store as an integer.
    void clubPrices() {
        loadUser("chen_mo");
        auto* state = open<MineSubscriptSetPageState>(new MineSubscriptSetPage);
        QVERIFY(state);
        QTRY_VERIFY(state->field(2));
        QCOMPARE(state->title(), txt("dyueset"));
        QString month = txt("kdescrib");
        QCOMPARE(QString::fromStdString(state->plans()[0]["subtitle"]),
                 month.replace(QLatin1Char('0'), QStringLiteral("30")));
        state->save();
        QCOMPARE(ShellTest::Fixture::toastText(), txt("qsrdyjb"));
        // insert() obeys the field's limits as typing does: of ten digits the last, 0, is dropped.
        state->field(0)->insert(QStringLiteral("1234567890"));
        QCOMPARE(state->field(0)->text(), QStringLiteral("123456789"));
        // The letter and the minus sign are filtered out singly; the digits around them stay.
        state->field(1)->insert(QStringLiteral("9x-9"));
        QCOMPARE(state->field(1)->text(), QStringLiteral("99"));
        state->field(2)->insert(QStringLiteral("5"));
        state->field(2)->clear();
        // The same message is expected again, so the old toast must not be there to satisfy the
        // check.
        OverlayLayer::instance().closeAll();
        state->save();
        QCOMPARE(ShellTest::Fixture::toastText(), txt("qsrdyjb"));
        QVERIFY(f.requests("/api/postclub/create_club").empty());

        // A refusal from the server keeps the entries.
        f.server->faults().set("/api/postclub/create_club", *Fault::parse("refusal,times:1"));
        state->field(2)->insert(QStringLiteral("300"));
        state->save();
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests("/api/postclub/create_club").size()), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!ShellTest::Fixture::toastText().isEmpty(), 20000);
        QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
        QCOMPARE(state->field(0)->text(), QStringLiteral("123456789"));

        // The field already holds its nine digits, so nothing could be inserted without clearing
        // it.
        state->field(0)->clear();
        state->field(0)->insert(QStringLiteral("012"));
        QPointer<MineSubscriptSetPageState> guard(state);
        state->save();
        // The refused request counts too, which makes the second save index 1 below.
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests("/api/postclub/create_club").size()), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().dialogCount(), 1, 5000);
        // The request carries the text as typed, "012"; the store holds the number 12.
        QCOMPARE(prices(1), Json::parse(R"({"month":"012","quarter":"99","year":"300"})"));
        OverlayLayer::instance().topDialog()->confirm();
        const UserModel user = *BaseStore::instance().user();
        QCOMPARE(user.post_club_month, 12);
        QCOMPARE(user.post_club_quarter, 99);
        QCOMPARE(user.post_club_year, 300);
        // The page closes after the confirmation, so state must not be used from here on.
        QTRY_VERIFY(!guard);
    }

    void bloggerInfo() {
        loadUser("chen_mo");
        auto* state = open<MineBloggerPageState>(new MineBloggerPage);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QCOMPARE(state->title(), txt("grsp"));
        QTRY_COMPARE(state->findChildren<QLabel*>("bloggerTitle").size(), 3);
        QVERIFY(!state->imageUrl().isEmpty());
    }

    // A failed load shows the message, then closes the page.
    void bloggerFailure() {
        // Set before the page opens, because the page starts loading without being asked.
        f.server->faults().set("/api/user/zm_info", Fault::refusal("暂不可用"));
        auto* state = open<MineBloggerPageState>(new MineBloggerPage);
        QVERIFY(state);
        QPointer<MineBloggerPageState> guard(state);
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(), QStringLiteral("暂不可用"),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 20000);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMineClubPages)
#include "test_mine_club_pages.moc"
