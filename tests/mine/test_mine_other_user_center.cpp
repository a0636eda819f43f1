// Another user's centre against the stand-in: the header and its counts, follow, club
// membership with its charge, the rating, and the sort whose late replies never overwrite the
// list of the newer sort.
#include "cards/subscript_sheet.h"
#include "core/demo_content.h"
#include "core/peer_routes.h"
#include "core/user_table.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_other_user_center.h"
#include "mine_peer_support.h"
#include "overlays/busy_request.h"
#include "overlays/dialog_overlay.h"

#include "util/utils_format.h"
#include <QLabel>
#include <QScrollBar>

class TestMineOtherUserCenter : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;

    MineOtherUserCenterState* openCentre(const QString& aff) {
        auto* state =
            MinePeer::open<MineOtherUserCenterState>(f, m_split, new MineOtherUserCenter(aff));
        if (!state || !QTest::qWaitFor([state] { return !state->isLoading(); }, 20000))
            return nullptr;
        return state;
    }
    SubscriptSheet* sheet() const {
        const auto sheets = f.window->findChildren<SubscriptSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }
    void setMoney(long long uid, long long money) {
        f.server->users().update(uid, [money](Json& u) { u["money"] = money; });
    }
    QList<qint64> ids(PagedList* list) const {
        QList<qint64> out;
        for (const auto& item : list->model()->items())
            out << item->value("id", qint64(0));
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() {
        f.resetAll();
        PeerRoutes::clearDelays(*f.server);
        // zhao_ran starts outside su_wan88's club in every test.
        DemoContent& content = *f.server->content();
        std::lock_guard lock(content.mutex);
        content.clubMembers.erase({1003, 1004});
    }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // The counts in bytes' steps (one decimal cut off), the work score of a verified creator,
    // and the heading with every "0" of its text replaced.
    void header_data() {
        QTest::addColumn<QString>("aff");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("large counts")
            << "81004" << QStringList{"粉丝 1.0M", "点赞 1.5K", "订阅 1.0K", "作品评分  4.5"};
        QTest::newRow("just under one K")
            << "81005"
            << QStringList{"粉丝 1023", "点赞 1.0K",
                           QStringLiteral("订阅 ") + Utils::renderByteNumber(20 + 1005 % 9 * 11),
                           "作品评分  4.5"};
        QTest::newRow("not verified: no score")
            << "81006" << QStringList{"粉丝 850", "点赞 3.0K", "订阅 0"};
    }
    void header() {
        QFETCH(QString, aff);
        QFETCH(QStringList, counts);
        MineOtherUserCenterState* state = openCentre(aff);
        QVERIFY(state);
        QCOMPARE(state->countTexts(), counts);
        QCOMPARE(state->heading(), MineOtherUserCenterState::headingText(state->user()->post_num));
        const Json sent = MinePeer::params(f, "/api/community/list_peer_posts").front();
        QCOMPARE(sent.value("aff", Json()), Json(aff.toStdString()));
        QCOMPARE(sent.value("sort", Json()), Json("new"));
        QCOMPARE(sent.value("last_ix", Json()), Json(""));
        QCOMPARE(sent.value("limit", Json()), Json(15));
    }

    // Everything under the header row scrolls with the posts: at the end of the list the counts
    // and buttons are out of sight above it.
    void countsScrollWithThePosts() {
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        auto* posts = state->findChild<PagedListWidget*>();
        QVERIFY(posts && posts->header());
        QTRY_VERIFY_WITH_TIMEOUT(!posts->list()->isLoading(), 10000);
        QScrollBar* bar = posts->listView()->verticalScrollBar();
        QWidget* top = posts->listView()->headerWidget();
        QCOMPARE(top->y(), 0);
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), bar->value() > 0), 10000);
        QVERIFY(top->y() < 0);
        QCOMPARE(top->y(), -bar->value());
        // The page the end asked for has come before the next test reads the server's log.
        QTRY_VERIFY_WITH_TIMEOUT(!posts->list()->isBusy(), 10000);
    }

    void headingReplacesEveryZero() {
        // "全部帖文（0）" has one "0"; a number with zeros of its own stays whole.
        QCOMPARE(MineOtherUserCenterState::headingText(100), QStringLiteral("全部帖文（100）"));
    }

    // Without an argument the route sends "0", which the server refuses: the page closes.
    void unknownUserClosesThePage() {
        QPointer<BaseWidget> page = new MineOtherUserCenter(QString());
        QVERIFY(MinePeer::open<MineOtherUserCenterState>(f, m_split, page));
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), QStringLiteral("用户不存在"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 20000);
        QCOMPARE(MinePeer::params(f, "/api/community/list_peer_posts").front().value("aff", Json()),
                 Json("0"));
    }

    // A guest's follow, membership and rating open the login gate and send nothing.
    void guestMeetsTheGate() {
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        using Action = void (MineOtherUserCenterState::*)();
        state->setScore(4);
        for (Action action :
             {&MineOtherUserCenterState::tapFollow, &MineOtherUserCenterState::tapClub,
              &MineOtherUserCenterState::confirmScore}) {
            (state->*action)();
            QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().topDialog(), 5000);
            OverlayLayer::instance().closeAll();
        }
        QTest::qWait(200);
        QVERIFY(f.requests("/api/user/toggle_follow").empty());
        QVERIFY(f.requests("/api/postclub/join_club").empty());
        QVERIFY(f.requests("/api/community/score").empty());
    }

    // Follow toggles the button's label and colour on success, without a reload.
    void followToggles() {
        QVERIFY(MinePeer::logInAndLoad(f, "zhao_ran"));
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        QCOMPARE(state->followText(), Utils::txt("guanz"));
        QCOMPARE(state->followColor(), QColor::fromRgba(0xFFF64A52));
        state->tapFollow();
        QTRY_COMPARE_WITH_TIMEOUT(state->followText(), Utils::txt("yguanz"), 10000);
        QCOMPARE(state->followColor(), QColor::fromRgba(0xFFC6C6C6));
        QCOMPARE(MinePeer::params(f, "/api/user/toggle_follow").back().value("aff", Json()),
                 Json(81004));
        // No reload: one first page (the list may have asked for its next page by itself).
        int firstPages = 0;
        for (const Json& p : MinePeer::params(f, "/api/community/list_peer_posts"))
            firstPages += p.value("page", Json()) == Json(1) ? 1 : 0;
        QCOMPARE(firstPages, 1);
        state->tapFollow();
        QTRY_COMPARE_WITH_TIMEOUT(state->followText(), Utils::txt("guanz"), 10000);
    }

    // A double click on the follow button is one tap: one request, followed once.
    void doubleClickFollowsOnce() {
        QVERIFY(MinePeer::logInAndLoad(f, "zhao_ran"));
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        f.server->log().clear();
        auto* button = f.window->findChild<QWidget*>(QStringLiteral("followButton"));
        QVERIFY(button);
        // As the system delivers it: a click, then the second press as a double click.
        const QPoint at = button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QTest::mouseDClick(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(state->followText(), Utils::txt("yguanz"), 10000);
        QTest::qWait(300);
        QCOMPARE(f.requests("/api/user/toggle_follow").size(), size_t(1));
        QCOMPARE(state->followText(), Utils::txt("yguanz"));
        // The stand-in as it was for the tests after this one.
        state->tapFollow();
        QTRY_COMPARE_WITH_TIMEOUT(state->followText(), Utils::txt("guanz"), 10000);
    }

    // The chosen score is a real number: a whole one keeps its decimal place.
    void ratingCardShowsARealNumber_data() {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 3.0 << QStringLiteral("3.0分");
        QTest::newRow("half") << 3.5 << QStringLiteral("3.5分");
        QTest::newRow("five") << 5.0 << QStringLiteral("5.0分");
    }
    void ratingCardShowsARealNumber() {
        QFETCH(double, score);
        QFETCH(QString, shown);
        QVERIFY(MinePeer::logInAndLoad(f, "zhao_ran"));
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81005"));
        QVERIFY(state);
        QVERIFY(state->ratingShown());
        auto* label = f.window->findChild<QLabel*>(QStringLiteral("scoreLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("0.0分"));
        state->setScore(score);
        QTRY_COMPARE(f.window->findChild<QLabel*>(QStringLiteral("scoreLabel"))->text(), shown);
    }

    // Joining charges the plan and stores the balance left, also when it is exactly 0; the
    // button turns grey with "ydyue" and a second tap does nothing.
    void joiningCharges_data() {
        QTest::addColumn<long long>("money");
        QTest::addColumn<long long>("left");
        QTest::newRow("more than the price") << 100LL << 75LL;
        QTest::newRow("exactly the price") << 25LL << 0LL;
    }
    void joiningCharges() {
        QFETCH(long long, money);
        QFETCH(long long, left);
        setMoney(1003, money);
        QVERIFY(MinePeer::logInAndLoad(f, "zhao_ran"));
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        QCOMPARE(state->clubText(), Utils::txt("dyue"));
        state->tapClub();
        QTRY_VERIFY_WITH_TIMEOUT(sheet(), 5000);
        sheet()->select(0);
        sheet()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(state->clubText(), Utils::txt("ydyue"), 10000);
        QCOMPARE(state->clubColor(), QColor::fromRgba(0xFFC6C6C6));
        QCOMPARE(BaseStore::instance().user()->money, left);
        const Json sent = MinePeer::params(f, "/api/postclub/join_club").back();
        QCOMPARE(sent.value("post_aff", Json()), Json(81004));
        QCOMPARE(sent.value("type", Json()), Json("month"));
        QCOMPARE(sent.value("post_id", Json()), Json(0));
        state->tapClub();
        QTest::qWait(200);
        QVERIFY(!sheet());
        QCOMPARE(f.requests("/api/postclub/join_club").size(), size_t(1));
    }

    // The reader's own centre answers the membership with a toast; a user without a club does
    // nothing.
    void membershipThatGoesNowhere() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineOtherUserCenterState* own = openCentre(QStringLiteral("81002"));
        QVERIFY(own);
        own->tapClub();
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), Utils::txt("bdyuezj"), 5000);
        f.clearWindow();
        MineOtherUserCenterState* plain = openCentre(QStringLiteral("81006"));
        QVERIFY(plain);
        QCOMPARE(plain->clubColor(), QColor::fromRgba(0xFFC6C6C6));
        plain->tapClub();
        QTest::qWait(200);
        QVERIFY(!sheet());
    }

    // The rating: nothing without a score; a score is sent as a real and removes the card.
    void rating() {
        QVERIFY(MinePeer::logInAndLoad(f, "zhao_ran"));
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81005"));
        QVERIFY(state);
        QVERIFY(state->ratingShown());
        state->confirmScore();
        QTest::qWait(200);
        QVERIFY(f.requests("/api/community/score").empty());
        state->setScore(3.5);
        state->confirmScore();
        QTRY_VERIFY_WITH_TIMEOUT(!state->ratingShown(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), QStringLiteral("评分成功"), 5000);
        const Json sent = MinePeer::params(f, "/api/community/score").back();
        QCOMPARE(sent.value("aff", Json()), Json(81005));
        QVERIFY(sent.value("score", Json()).is_number_float());
        QCOMPARE(sent.value("score", Json()).get<double>(), 3.5);
    }

    // With the "hot" reply held back until after the "free" one, the list shown is the free
    // posts: the late reply of the older sort is dropped.
    void lateSortReplyIsDropped() {
        MineOtherUserCenterState* state = openCentre(QStringLiteral("81004"));
        QVERIFY(state);
        PeerRoutes::delayWhen(*f.server, "/api/community/list_peer_posts", "sort", "hot", 1500);
        state->chooseSort(QStringLiteral("hot"));
        QTest::qWait(100);
        state->chooseSort(QStringLiteral("free"));
        const auto firstPages = [&] {
            std::vector<Json> out;
            for (const Json& p : MinePeer::params(f, "/api/community/list_peer_posts"))
                if (p.value("page", Json()) == Json(1))
                    out.push_back(p);
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(firstPages().size(), size_t(3), 20000);
        // Both replies have reached the page: the busy request of each sort change stays open
        // until the reply of its own refresh comes, stale or not.
        const auto waiting = [state] {
            int open = 0;
            for (const BusyRequest* busy : state->findChildren<BusyRequest*>())
                open += busy->isOpen() ? 1 : 0;
            return open;
        };
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), 0, 20000);
        // The older sort's reply came last.
        QCOMPARE(firstPages().back().value("sort", Json()), Json("hot"));
        QCOMPARE(state->sortIndex(), 2);
        QVERIFY(!ids(state->list()).isEmpty());
        for (const auto& item : state->list()->model()->items())
            QCOMPARE(item->value("is_subscribe", -1), 0);
        // The busy overlays of both changes have closed.
        QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().loadingCount() == 0, 5000);
    }
};

QTEST_MAIN(TestMineOtherUserCenter)
#include "test_mine_other_user_center.moc"
