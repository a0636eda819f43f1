// The mine tab against the stand-in: what it shows for each kind of user, where its taps go,
// its loading order, and what rebuilds it.
#include "lists/easy_pull_refresh.h"
#include "mine/mine_page.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "store/util_eventbus.h"

#include <QLabel>

// Builds a MinePage on a server-backed fixture and compares its named child widgets, the recorded
// routes and the logged request paths with expected values. The fixture starts once and is reset
// before each run of a test, while the shown user sits in the BaseStore singleton. A test
// therefore changes what the page shows either by logging in before the page is built, or by
// storing a changed user and firing an event. showTab supplies a page that has finished loading,
// and the lookup helpers then find its parts by object name.
class TestMinePage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;

    // Reports a load that takes over 20 seconds as null, because QVERIFY returns without a value
    // and cannot be used in a function that returns a pointer. Callers check the result before
    // using it.
    MinePage* showTab() {
        auto* page = new MinePage(false);
        f.show(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        return page;
    }
    // Searches all descendants by exact object name and gives null when none has the name and type
    // W. The tests read null as "not shown", so a widget that exists but is hidden would still
    // count as present.
    template <class W = QWidget> static W* part(QWidget* page, const char* name) {
        return page->findChild<W*>(QString::fromLatin1(name));
    }
    static QString lineOf(QWidget* page, const char* name) {
        auto* label = part<QLabel>(page, name);
        return label ? label->text() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    // Runs before every data row too. The guest rows never log out themselves, so they depend on
    // this reset to undo the login of an earlier row.
    void init() { f.resetAll(); }
    void cleanupTestCase() { f.stop(); }

    // The rows sit on both sides of the limits: 0 gives no text, 98 is still written out, and 99
    // itself already becomes "99+".
    void badgeText_data() {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QString();
        QTest::newRow("1") << qint64(1) << QStringLiteral("1");
        QTest::newRow("98") << qint64(98) << QStringLiteral("98");
        QTest::newRow("99") << qint64(99) << QStringLiteral("99+");
        QTest::newRow("250") << qint64(250) << QStringLiteral("99+");
    }
    void badgeText() {
        QFETCH(qint64, unread);
        QFETCH(QString, text);
        QCOMPARE(MinePage::badgeText(unread), text);
    }

    // What the head, the cards and the menu show for the guest and for the demo users.
    void showsTheUser_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("loginLink");
        QTest::addColumn<bool>("vipBadge");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("badge");
        // An empty username means no login is made, and an empty badge means the badge label must
        // not exist at all.
        QTest::newRow("guest") << QString() << true << false << false << QString();
        QTest::newRow("VIP with unread replies")
            << QStringLiteral("lin_xiaoyu") << false << true << false << QStringLiteral("4");
        QTest::newRow("verified creator")
            << QStringLiteral("chen_mo") << false << false << true << QString();
        QTest::newRow("plain user")
            << QStringLiteral("zhao_ran") << false << false << false << QString();
    }
    void showsTheUser() {
        QFETCH(QString, username);
        QFETCH(bool, loginLink);
        QFETCH(bool, vipBadge);
        QFETCH(bool, auth);
        QFETCH(QString, badge);
        // The login has to come before the page is built, so that the page's first load already
        // runs as this user.
        if (!username.isEmpty())
            QVERIFY(!f.logIn(username.toStdString()).isEmpty());
        MinePage* page = showTab();
        QVERIFY(page);
        // Copied after the load has ended, so the expected texts below come from the user the page
        // had at hand and not from literals repeated here.
        const UserModel user = *BaseStore::instance().user();
        QCOMPARE(user.username, username);
        QCOMPARE(lineOf(page, "mineNickname"), user.nickname);
        QCOMPARE(lineOf(page, "mineUid"), QStringLiteral("ID：") + QString::number(user.uid));
        QCOMPARE(bool(part(page, "mineLoginLink")), loginLink);
        QCOMPARE(bool(part(page, "mineVipBadge")), vipBadge);
        QCOMPARE(bool(part(page, "mineAuth")), auth);
        QCOMPARE(lineOf(page, "mineCoinCardLine"), Utils::txt(QStringLiteral("jinbye")) +
                                                       QLatin1Char(' ') +
                                                       QString::number(user.money));
        QCOMPARE(lineOf(page, "mineCommunityCardLine"),
                 Utils::txt(QStringLiteral("dyuersu")) + QLatin1Char(' ') +
                     QString::number(user.post_club_number_num));
        QCOMPARE(lineOf(page, "mineUnreadBadge"),
                 badge.isEmpty() ? QStringLiteral("<none>") : badge);
        // The menu has the same ten entries for the guest and for the logged-in users.
        QCOMPARE(int(page->menu().size()), 10);
    }

    // Every control opens its page; the guest's community card asks to log in first.
    void tapsOpenTheirPages_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("gate");
        // Left empty on purpose: the test skips the login for an empty username.
        const QString guest;
        const QString vip = QStringLiteral("lin_xiaoyu");
        QTest::newRow("guest: login link") << guest << "mineLoginLink"
                                           << "/mineloginpage" << false;
        QTest::newRow("guest: head row") << guest << "mineHead"
                                         << "/minesetpage" << false;
        QTest::newRow("guest: coin card") << guest << "mineCoinCard"
                                          << "/minegoldcenterpage" << false;
        // The only row with an empty route: the tap itself must navigate nowhere and leave one
        // dialog open.
        QTest::newRow("guest: community card") << guest << "mineCommunityCard"
                                               << "" << true;
        QTest::newRow("guest: VIP banner") << guest << "mineVipBanner"
                                           << "/minevipcenterpage" << false;
        QTest::newRow("user: community card") << vip << "mineCommunityCard"
                                              << "/minecommunitypage" << false;
        // The slash belongs to the object name. findChild compares the whole string and does not
        // walk a path.
        QTest::newRow("user: replies menu") << vip << "mineMenu/minerepliedcomments_page"
                                            << "/minerepliedcomments_page" << false;
        QTest::newRow("guest: share menu, no login asked") << guest << "mineMenu/minesharepage"
                                                           << "/minesharepage" << false;
    }
    void tapsOpenTheirPages() {
        QFETCH(QString, username);
        QFETCH(QString, control);
        QFETCH(QString, route);
        QFETCH(bool, gate);
        if (!username.isEmpty())
            QVERIFY(!f.logIn(username.toStdString()).isEmpty());
        MinePage* page = showTab();
        QVERIFY(page);
        QWidget* target = page->findChild<QWidget*>(control);
        QVERIFY(target);
        MineTest::tap(target);
        // Compares the whole list straight after the tap, without waiting, so a second navigation
        // or one that comes late fails the test.
        QCOMPARE(f.routes, route.isEmpty() ? QStringList() : QStringList{route});
        QCOMPARE(OverlayLayer::instance().dialogCount(), gate ? 1 : 0);
        // Confirming the gate's dialog must lead to the login page. The list was empty just
        // before, so that route is its single entry.
        if (gate) {
            OverlayLayer::instance().topDialog()->confirm();
            QCOMPARE(f.routes, QStringList{QStringLiteral("/mineloginpage")});
        }
    }

    // The user first, then the unread counts; a pull-down asks for both again in that order.
    void loadsUserThenNotices() {
        // Built by hand and not through showTab, because the loading state has to be seen right
        // after the page is shown, before any reply is handled.
        auto* page = new MinePage(false);
        f.show(page);
        QVERIFY(page->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(f.apiPaths(), (QStringList{QStringLiteral("/api/user/userInfo"),
                                            QStringLiteral("/api/message/getUnreadCount")}));
        const int builds = page->buildCount();
        bool refreshed = false;
        page->getData([&](bool) { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 20000);
        // Two requests from the first load and two from the refresh make four; the next line then
        // compares the second pair with the first, order included.
        QCOMPARE(f.apiPaths().size(), 4);
        QCOMPARE(f.apiPaths().mid(2), f.apiPaths().mid(0, 2));
        QVERIFY(page->buildCount() > builds);
        QVERIFY(!page->isLoading());
    }

    // A failed user request leaves the store's user and still ends the loading, silently.
    void failedLoadKeepsTheUser() {
        // Stored before the page exists. The non-empty username is what the missing login link
        // below is checked against: falling back to the guest would bring the link back.
        UserModel held;
        held.username = QStringLiteral("kept_user");
        held.nickname = QStringLiteral("留下的用户");
        BaseStore::instance().setUser(held);
        // The two requests fail in different ways, so the loading has to end after either kind of
        // failure.
        f.server->faults().set("/api/user/userInfo", Fault::of(Fault::Kind::BadGateway));
        f.server->faults().set("/api/message/getUnreadCount", Fault::of(Fault::Kind::Html));
        MinePage* page = showTab();
        QVERIFY(page);
        QCOMPARE(lineOf(page, "mineNickname"), held.nickname);
        QVERIFY(!part(page, "mineLoginLink"));
        QCOMPARE(ShellTest::Fixture::toastText(), QString());
    }

    // "login", "logout" and "unread" rebuild from the store without a request; others do not.
    void eventsRebuild_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("rebuilds");
        QTest::newRow("login") << "login" << true;
        QTest::newRow("logout") << "logout" << true;
        QTest::newRow("unread") << "unread" << true;
        QTest::newRow("rightBanner") << "rightBanner" << false;
        QTest::newRow("postSubscript") << "postSubscript" << false;
    }
    void eventsRebuild() {
        QFETCH(QString, event);
        QFETCH(bool, rebuilds);
        MinePage* page = showTab();
        QVERIFY(page);
        // Both counts are taken after the first load, so later differences come only from the
        // event.
        const int requests = f.apiPaths().size();
        const int builds = page->buildCount();
        UserModel changed = *BaseStore::instance().user();
        changed.unread_reply = 7;
        changed.nickname = QStringLiteral("换了名字");
        // Storing the user must not rebuild the page by itself: the rows that expect no rebuild
        // still look for the guest's nickname after this call.
        BaseStore::instance().setUser(changed);
        UtilEventbus::instance().fire(EventbusClass(event));
        // A marker event fired after it: once the marker has arrived, so has the event.
        bool marker = false;
        // Once set, the flag stays true whatever other events follow. The subscription is declared
        // after the flag it captures, so it is destroyed first.
        EventbusSubscription sub = UtilEventbus::instance().on(
            page, [&](const EventbusClass& e) { marker = marker || e.name() == "marker"; });
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("marker")));
        QTRY_VERIFY(marker);
        // Gives work queued by the event a chance to run before the builds are counted; otherwise
        // a late rebuild could slip past the rows that expect none.
        QCoreApplication::processEvents();
        QCOMPARE(page->buildCount() > builds, rebuilds);
        QCOMPARE(lineOf(page, "mineNickname"),
                 rebuilds ? changed.nickname : QStringLiteral("游客"));
        QCOMPARE(lineOf(page, "mineUnreadBadge"),
                 rebuilds ? QStringLiteral("7") : QStringLiteral("<none>"));
        QCOMPARE(f.apiPaths().size(), requests);
    }

    // Which adverts show, and in which order.
    void adverts_data() {
        // The first column lists the adverts present in the user's data, the second the widgets
        // expected, written in the fixed order in which the test looks them up.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // The big advert depends on the others: alone it stays hidden, while with both small ones
        // it is shown.
        QTest::newRow("big only shows nothing") << QStringList{"ad_big"} << QStringList{};
        QTest::newRow("ad1 alone") << QStringList{"ad1"} << QStringList{"mineAd1"};
        QTest::newRow("ad2 left of ad1")
            << QStringList{"ad1", "ad2"} << QStringList{"mineAd2", "mineAd1"};
        QTest::newRow("all three") << QStringList{"ad_big", "ad1", "ad2"}
                                   << QStringList{"mineAdBig", "mineAd2", "mineAd1"};
    }
    void adverts() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, shown);
        MinePage* page = showTab();
        QVERIFY(page);
        UserModel user = *BaseStore::instance().user();
        Json nav = Json::object();
        // An advert that is not wanted is stored as an explicit null under its key, not left out
        // of the object.
        for (const QString& key :
             {QStringLiteral("ad_big"), QStringLiteral("ad1"), QStringLiteral("ad2")})
            nav[key.toStdString()] =
                keys.contains(key) ? Json{{"img_url", ""},
                                          {"url_str", "https://example.org/" + key.toStdString()},
                                          {"redirect_type", 0}}
                                   : Json();
        user.navigation = ActivityModel::fromJson(nav);
        BaseStore::instance().setUser(user);
        const int builds = page->buildCount();
        // "unread" is one of the events that rebuild from the store, so the new adverts appear
        // without a request that could replace the user.
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("unread")));
        QTRY_VERIFY(page->buildCount() > builds);
        QStringList found;
        // The order of the result comes from this array and not from the layout, so the comparison
        // proves only which adverts exist. Their placing is checked separately below.
        for (const char* name : {"mineAdBig", "mineAd2", "mineAd1"})
            if (part(page, name))
                found << QString::fromLatin1(name);
        QCOMPARE(found, shown);
        if (shown.size() >= 2 && shown.contains("mineAd1") && shown.contains("mineAd2")) {
            QWidget* two = part(page, "mineAd2");
            QWidget* one = part(page, "mineAd1");
            // Both positions are mapped to the page, because x values relative to different
            // parents could not be compared.
            QVERIFY(two->mapTo(page, QPoint()).x() < one->mapTo(page, QPoint()).x());
            // Each address was built from its advert's key, so the one opened shows that the tap
            // reached the left advert and not its neighbour.
            MineTest::tap(two);
            QTRY_COMPARE(f.opened.size(), 1);
            QCOMPARE(f.opened.first().toString(), QStringLiteral("https://example.org/ad2"));
        }
    }
};

// The class is declared in a source file, so the generated moc code must be included below; Qt
// Test finds the private slots through it.
QTEST_MAIN(TestMinePage)
#include "test_mine_page.moc"
