// My community and my contributions against the stand-in: the dashboard, the tab titles with
// their counts, the filter held in the box whose late replies never overwrite the new filter's
// lists, the price button, and the contributions by status with their lines.
#include "core/peer_routes.h"
#include "lists/collapsing_top.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_community_child_page.h"
#include "mine/mine_community_page.h"
#include "mine/mine_contribution_child_page.h"
#include "mine/mine_contribution_income_page.h"
#include "mine/mine_contribution_page.h"
#include "mine/mine_contribution_row_delegate.h"
#include "mine_peer_support.h"
#include "overlays/busy_request.h"
#include "overlays/dialog_overlay.h"
#include "overlays/local_png.h"
#include "shell/gen_custom_nav.h"
#include "store/box_keys.h"
#include "theme/style_theme.h"
#include "widgets/spinner.h"
#include "widgets/tap_box.h"

#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

class TestMineCommunityPage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;

    MineCommunityPageState* openCommunity() {
        auto* state = MinePeer::open<MineCommunityPageState>(f, m_split, new MineCommunityPage);
        if (!state ||
            !QTest::qWaitFor([state] { return !state->isLoading() && state->tab(3); }, 20000))
            return nullptr;
        for (int i = 0; i < 4; ++i)
            if (!QTest::qWaitFor([state, i] { return !state->tab(i)->list()->isLoading(); }, 20000))
                return nullptr;
        return state;
    }
    // The busy requests of the tabs still waiting: each closes when the reply of its own refresh
    // comes, whether the list takes it or drops it as stale.
    static int waitingRefreshes(MineCommunityPageState* state) {
        int waiting = 0;
        for (int i = 0; i < 4; ++i)
            for (const BusyRequest* busy : state->tab(i)->findChildren<BusyRequest*>())
                waiting += busy->isOpen() ? 1 : 0;
        return waiting;
    }
    static QList<qint64> ids(PagedList* list) {
        QList<qint64> out;
        for (const auto& item : list->model()->items())
            out << item->value("id", qint64(0));
        return out;
    }

    static void turnWheel(QWidget* over, int delta) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    }

private slots:
    // The wheel over a tab's posts first moves the dashboard out of sight, then scrolls the
    // posts; turned back, the posts come back to their top before the dashboard returns.
    void dashboardScrollsAwayFirst() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        auto* top = state->findChild<CollapsingTop*>();
        QVERIFY(top);
        RefreshListView* posts = state->tab(0)->listWidget()->listView();
        QTRY_VERIFY_WITH_TIMEOUT(posts->verticalScrollBar()->maximum() > 0, 10000);
        QWidget* viewport = posts->viewport();
        const int heightBefore = viewport->height();
        for (int i = 0; i < 50 && top->collapsed() < top->topExtent(); ++i) {
            turnWheel(viewport, -120);
            QCOMPARE(posts->verticalScrollBar()->value(), 0);
        }
        QCOMPARE(top->collapsed(), top->topExtent());
        QTRY_VERIFY_WITH_TIMEOUT(viewport->height() > heightBefore, 5000);
        turnWheel(viewport, -120);
        QVERIFY(posts->verticalScrollBar()->value() > 0);
        QCOMPARE(top->collapsed(), top->topExtent());

        for (int i = 0; i < 50 && posts->verticalScrollBar()->value() > 0; ++i) {
            turnWheel(viewport, 120);
            QCOMPARE(top->collapsed(), top->topExtent());
        }
        for (int i = 0; i < 50 && top->collapsed() > 0; ++i)
            turnWheel(viewport, 120);
        QCOMPARE(top->collapsed(), 0);
    }

    void initTestCase() {
        QVERIFY(f.start(1));
        // chen_mo's free posts counted on the edges of their abbreviations: 999 published and
        // 10000 waiting for review (none waits for release). The demo counts its lists.
        PeerRoutes::setOwnPostCounts(*f.server, 1002, 0, {{"pass", 999}, {"wait", 10000}});
    }
    void init() {
        f.resetAll();
        PeerRoutes::clearDelays(*f.server);
    }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    void countTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("ten thousand") << qint64(10000) << "1.0万";
    }
    void countTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(CommunityChildPage::countText(count), text);
    }

    // Every visit starts with the free posts, whatever the box held; the dashboard shows the
    // reader's incomes and prices; the titles take the counts of a first page.
    // The withdrawal button is drawn in the red gradient, lighter and darker at its two ends,
    // and opens the withdrawal of community income.
    void withdrawalButtonOnTheGradient() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        auto* cash = f.window->findChild<QWidget*>(QStringLiteral("withdrawButton"));
        QVERIFY(cash && cash->isVisible());
        const QImage shot = cash->grab().toImage();
        const int y = cash->height() / 2;
        const QColor left = shot.pixelColor(cash->width() / 8, y);
        const QColor right = shot.pixelColor(cash->width() * 7 / 8, y);
        QVERIFY2(left != right, qPrintable(left.name() + QLatin1Char(' ') + right.name()));
        const QGradientStops stops = StyleTheme::gradRed.get().stops();
        const QColor start = stops.first().second;
        const QColor end = stops.last().second;
        // The left end is nearer the gradient's first colour than its last, and the other way.
        const auto gap = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        QVERIFY(gap(left, start) < gap(left, end));
        QVERIFY(gap(right, end) < gap(right, start));
        MineTest::tap(cash);
        QCOMPARE(f.routes, QStringList({"/mineagentocashpage/0"}));
    }

    void opensOnTheFreePosts() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        BoxKeys::isSubscribe.write(*AppGlobal::settingsBox, 1);
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        QCOMPARE(BoxKeys::isSubscribe.read(*AppGlobal::settingsBox).value_or(-1), 0);
        const UserModel me = *BaseStore::instance().user();
        const QString coins = Utils::txt("jinb");
        QCOMPARE(state->dashboardTexts(),
                 (QStringList{QString::number(me.income_money), QString::number(me.post_club_total),
                              QString::number(me.post_club_month) + coins,
                              QString::number(me.post_club_quarter) + coins,
                              QString::number(me.post_club_year) + coins}));
        QTRY_COMPARE_WITH_TIMEOUT(
            state->nav()->titles(),
            (QStringList{"已发布999", "待审核1.0万", "未通过1", "通过待发布"}), 5000);
        for (const Json& p : MinePeer::params(f, "/api/community/list_my_new")) {
            QCOMPARE(p.value("is_subscribe", Json()), Json(0));
            QCOMPARE(p.value("limit", Json()), Json(15));
        }
        QCOMPARE(state->tab(2)->list()->model()->size(), 1);
    }

    // The paid filter's replies held back until the free filter's have come: the lists and the
    // titles shown are the free filter's.
    void lateFilterRepliesAreDropped() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        QList<QList<qint64>> freeLists;
        for (int i = 0; i < 4; ++i)
            freeLists << ids(state->tab(i)->list());
        const QStringList freeTitles = state->nav()->titles();
        f.server->log().clear();
        PeerRoutes::delayWhen(*f.server, "/api/community/list_my_new", "is_subscribe", "1", 1500,
                              4);
        state->chooseFilter(1);
        QTest::qWait(150);
        state->chooseFilter(0);
        QTRY_COMPARE_WITH_TIMEOUT(MinePeer::firstPageParams(f, "/api/community/list_my_new").size(),
                                  size_t(8), 20000);
        // Every reply has reached its tab, the paid filter's included.
        QTRY_COMPARE_WITH_TIMEOUT(waitingRefreshes(state), 0, 20000);
        // Replies of the old filter came in after replies of the new one.
        const auto sent = MinePeer::firstPageParams(f, "/api/community/list_my_new");
        size_t firstNew = sent.size();
        size_t lastOld = 0;
        for (size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].value("is_subscribe", Json()) == Json(0))
                firstNew = std::min(firstNew, i);
            else
                lastOld = i;
        }
        QVERIFY(firstNew < lastOld);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(ids(state->tab(i)->list()), freeLists[i]);
            for (const auto& item : state->tab(i)->list()->model()->items())
                QCOMPARE(item->value("is_subscribe", -1), 0);
        }
        // The paid filter's counts are the real ones, not these.
        QCOMPARE(freeTitles, (QStringList{"已发布999", "待审核1.0万", "未通过1", "通过待发布"}));
        QCOMPARE(state->nav()->titles(), freeTitles);
        QCOMPARE(state->filterIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().loadingCount() == 0, 5000);
    }

    // The paid filter lists the paid posts and is kept in the box.
    void paidFilter() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        f.server->log().clear();
        state->chooseFilter(1);
        QTRY_COMPARE_WITH_TIMEOUT(MinePeer::firstPageParams(f, "/api/community/list_my_new").size(),
                                  size_t(4), 20000);
        QCOMPARE(BoxKeys::isSubscribe.read(*AppGlobal::settingsBox).value_or(-1), 1);
        // The requests reach the stand-in before their replies reach the tabs.
        const auto paidShown = [state] {
            const auto items = state->tab(0)->list()->model()->items();
            return !items.isEmpty() &&
                   std::all_of(items.begin(), items.end(), [](const auto& item) {
                       return item->value("is_subscribe", -1) == 1;
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(paidShown(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(state->tab(3)->list()->model()->size(), 1, 5000);
    }

    // The price button: the dialog for a reader who must first be verified, else the prices.
    void priceButton_data() {
        QTest::addColumn<int>("clubPop");
        QTest::addColumn<int>("auth");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("pop, verified") << 1 << 1 << false;
        QTest::newRow("pop, not verified") << 1 << 0 << true;
        QTest::newRow("no pop, not verified") << 0 << 0 << false;
    }
    void priceButton() {
        QFETCH(int, clubPop);
        QFETCH(int, auth);
        QFETCH(bool, dialog);
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        MineCommunityPageState* state = openCommunity();
        QVERIFY(state);
        UserModel me = *BaseStore::instance().user();
        me.is_club_pop = clubPop;
        me.auth_status = auth;
        BaseStore::instance().setUser(me);
        state->tapPrices();
        if (!dialog) {
            QCOMPARE(f.routes, QStringList{"/minesubscriptsetpage"});
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().topDialog(), 5000);
        QVERIFY(f.routes.isEmpty());
        OverlayLayer::instance().topDialog()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(f.routes, QStringList{"/minebloggerpage"}, 5000);
    }

    // The contributions: the published tab loads at once, each other tab when first shown,
    // with its status; the lines of each status.
    void contributionTabs() {
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        auto* state =
            MinePeer::open<MineContributionPageState>(f, m_split, new MineContributionPage);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->tab(0) && !state->tab(0)->list()->isLoading(), 20000);
        QCOMPARE(state->tab(0)->list()->model()->size(), 3);
        QVERIFY(!state->tab(1)->activated());
        const QList<qint64> sizes = {3, 1, 1, 1};
        for (int i = 1; i < 4; ++i) {
            state->nav()->select(i);
            QTRY_VERIFY_WITH_TIMEOUT(!state->tab(i)->list()->isLoading(), 20000);
            QCOMPARE(state->tab(i)->list()->model()->size(), int(sizes[i]));
        }
        // The first pages, in the order the tabs were shown (a short list also asks for its next
        // page by itself).
        const auto firstPages = [&] {
            QList<qint64> statuses;
            for (const Json& p : MinePeer::params(f, "/api/usercontents/list_usercontents")) {
                if (p.value("page", Json()) == Json(1))
                    statuses << p.value("status", qint64(-1));
                if (p.contains("limit"))
                    statuses << -1;
            }
            return statuses;
        };
        QCOMPARE(firstPages(), (QList<qint64>{2, 3, 0, 1}));
        // Moving back does not load again.
        state->nav()->select(0);
        QTest::qWait(200);
        QCOMPARE(firstPages(), (QList<qint64>{2, 3, 0, 1}));
    }

    // A failed first page shows the network-error view; its retry keeps it standing, with no
    // spinner in its place, until the reply, and the rows then come.
    void retryKeepsTheErrorViewUntilTheReply_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::newRow("contribution income") << "income"
                                             << "/api/user/list_income_log";
        QTest::newRow("my community's tab") << "community"
                                            << "/api/community/list_my_new";
        QTest::newRow("my contributions' tab") << "contributions"
                                               << "/api/usercontents/list_usercontents";
    }
    void retryKeepsTheErrorViewUntilTheReply() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        const std::string route = path.toStdString();
        QVERIFY(MinePeer::logInAndLoad(f, "chen_mo"));
        f.server->faults().set(route, Fault::of(Fault::Kind::BadGateway));
        QWidget* shown = nullptr;
        if (screen == u"income") {
            shown = MinePeer::open<MineContributionIncomePageState>(f, m_split,
                                                                    new MineContributionIncomePage);
        } else if (screen == u"community") {
            auto* state = MinePeer::open<MineCommunityPageState>(f, m_split, new MineCommunityPage);
            QVERIFY(state);
            QTRY_VERIFY_WITH_TIMEOUT(state->tab(0), 20000);
            shown = state->tab(0);
        } else {
            auto* state =
                MinePeer::open<MineContributionPageState>(f, m_split, new MineContributionPage);
            QVERIFY(state);
            QTRY_VERIFY_WITH_TIMEOUT(state->tab(0), 20000);
            shown = state->tab(0);
        }
        QVERIFY(shown);
        const auto errorView = [shown]() -> QWidget* {
            for (LocalPNG* picture : shown->findChildren<LocalPNG*>())
                if (picture->name() == u"ov_no_network" && picture->isVisible())
                    for (QWidget* w = picture; w && w != shown; w = w->parentWidget())
                        if (auto* tap = qobject_cast<TapBox*>(w))
                            return tap;
            return nullptr;
        };
        const auto spinning = [shown] {
            const auto spinners = shown->findChildren<Spinner*>();
            return std::any_of(spinners.begin(), spinners.end(),
                               [](const Spinner* s) { return s->isVisible(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(errorView(), 20000);
        const size_t asked = f.requests(route.c_str()).size();
        Fault slow = Fault::delay(300);
        slow.times = 1;
        f.server->faults().set(route, slow);
        MineTest::tap(errorView());
        QVERIFY(errorView());
        QVERIFY(!spinning());
        QTRY_VERIFY_WITH_TIMEOUT(f.requests(route.c_str()).size() > asked, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!errorView(), 20000);
        QVERIFY(!spinning());
        QCOMPARE(f.requests(route.c_str())[asked].value("params", Json())["page"], Json(1));
    }

    void contributionLines_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("royalty");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("route");
        QTest::newRow("published") << qint64(2) << ""
                                   << ""
                                   << "/homecontentdetailpage/10052";
        QTest::newRow("awaiting release") << qint64(3) << ""
                                          << ""
                                          << "";
        QTest::newRow("awaiting review") << qint64(0) << "稿费收益：120.00 RMB"
                                         << "待审核"
                                         << "";
        QTest::newRow("rejected") << qint64(1) << ""
                                  << "图片版权信息不完整"
                                  << "";
    }
    void contributionLines() {
        QFETCH(qint64, status);
        QFETCH(QString, royalty);
        QFETCH(QString, review);
        QFETCH(QString, route);
        const Json item = {
            {"income", "120.00"}, {"denied_reason", "图片版权信息不完整"}, {"cid", 10052}};
        QCOMPARE(MineContributionRowDelegate::royaltyText(item, status), royalty);
        QCOMPARE(MineContributionRowDelegate::reviewText(item, status), review);
        QCOMPARE(MineContributionRowDelegate::routeOf(item, status), route);
        const bool line = status == 0 || status == 1;
        QCOMPARE(!MineContributionRowDelegate::layout(item, 600, status).review.isNull(), line);
    }
};

QTEST_MAIN(TestMineCommunityPage)
#include "test_mine_community_page.moc"
