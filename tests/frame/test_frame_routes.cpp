/*
 * Tests page navigation from path string to page on screen: a path is cut at its slashes into a
 * name and arguments, the builder registered for that name makes the page, and a SplitView pane
 * holds it until it is closed. Most tests register recording pages, so they can check names and
 * arguments without real screens; some wire the program's own pages instead. Before each test a
 * new window is made with one tab page in the pane, so page counts start at 1. Closed pages are
 * deleted later, not at once, so tests flush the deferred deletes or wait before they check that a
 * page is gone.
 */
#include "community/community_class_select_page.h"
#include "community/community_topic_detail_page.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_other_user_center.h"
#include "mine/mine_update_page.h"
#include "mine/mine_vrecord_page.h"
#include "net/line_selection.h"
#include "net/network_http.h"
#include "overlays/dialogs.h"
#include "overlays/overlay_layer.h"
#include "page/app_route_observer.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "page/empty_page.h"
#include "page/empty_page_state.h"
#include "page/page_header.h"
#include "page/split_view.h"
#include "program_wiring.h"
#include "routing/go_routers.h"
#include "routing/go_split_routers.h"
#include "shell/app_startup.h"
#include "store/util_eventbus.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Stands for any page of the table: remembers which name built it and with which arguments.
class RecordedPage : public QWidget {
public:
    RecordedPage(const QString& name, const QStringList& args) : route(name), args(args) {}
    QString route;
    QStringList args;
};

// Clears first, because an earlier test may have left the program's own builders registered.
// Afterwards each name in the table builds a RecordedPage.
void registerRecorders() {
    GoSplitRouters::clearRegistrations();
    for (const QString& name : GoSplitRouters::routeNames()) {
        // The builder keeps its own copy of the name, as it runs long after this loop has ended.
        GoSplitRouters::registerPage(
            name, [name](const QStringList& args) { return new RecordedPage(name, args); });
    }
}

// A template page that records its hooks.
class ProbeState;
class ProbePage : public BaseWidget {
public:
    // Where the state writes its hook names; null turns the logging off. It must be set before the
    // page is pushed, or the first onCreate is missed.
    QStringList* calls = nullptr;
    // Filled in during onDestroy with whether the state is still subscribed to the route observer;
    // null skips the check.
    bool* subscribedAtDestroy = nullptr;
    // Runs inside onCreate, so a test can call the state as a real page would while it is being
    // created, before its first build.
    std::function<void(ProbeState*)> onCreated;

protected:
    BaseWidgetState* cState() override;
};

// Logs each hook by name and then, for the background and the bar, hands over to the base class,
// so the page still builds as an ordinary template page.
class ProbeState : public BaseWidgetState {
public:
protected:
    void onCreate() override {
        log(QStringLiteral("onCreate"));
        if (page<ProbePage>()->onCreated)
            page<ProbePage>()->onCreated(this);
    }
    QWidget* backGroundView() override {
        log(QStringLiteral("backGroundView"));
        return BaseWidgetState::backGroundView();
    }
    QWidget* appbar() override {
        log(QStringLiteral("appbar"));
        return BaseWidgetState::appbar();
    }
    QWidget* pageBody() override {
        log(QStringLiteral("pageBody"));
        // pageBody runs again on each rebuild, so the label is made once and reused. The QPointer
        // turns null if the label is deleted, and then a new one is made instead of returning a
        // dangling pointer.
        if (!m_body)
            m_body = new QLabel(QStringLiteral("body"));
        return m_body;
    }
    void onDestroy() override {
        // The subscription has to be read here, while the state still exists; after the page is
        // gone there is nothing left to ask about. The page must still be reachable at this point.
        if (bool* flag = page<ProbePage>()->subscribedAtDestroy)
            *flag = AppRouteObserver::instance().isSubscribed(this);
        log(QStringLiteral("onDestroy"));
    }

private:
    void log(const QString& call) {
        if (QStringList* calls = page<ProbePage>()->calls)
            *calls << call;
    }
    QPointer<QLabel> m_body;
};

// Defined down here because ProbeState is still an incomplete type where ProbePage is declared.
BaseWidgetState* ProbePage::cState() {
    return new ProbeState;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init and cleanup run around each row, not just
// around each function.
class TestFrameRoutes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routeTable_data();
    void routeTable();
    void routeNamesAreTheTable();
    void nothingToOpen_data();
    void nothingToOpen();
    void unknownNameOpensEmptyPage_data();
    void unknownNameOpensEmptyPage();
    void unregisteredNameOpensEmptyPage();
    void eachCallBuildsANewPage();
    void programPages_data();
    void programPages();
    void programPageArguments();
    void programWiresTheApiHooks();

    void closingNeverEmptiesThePane();
    void pageClosingItselfLaterClosesItself();
    void finishFromOutsideThePaneClosesTheTop();
    void setSecondaryReplacesEveryPage();
    void backKeyAndMouseButtonCloseTheTop();
    void backIsBlockedByADialog();

    void emptyPage();
    void hooksRunInOrder();
    void barShowsOnlyAboveAnotherPage();
    void setAppTitleDefaults();
    void destroyAfterUnsubscribe();

    void finishClosesOnlyItsOwnPage();
    void advertItemOpensItsRoute();

    void phoneTree_data();
    void phoneTree();
    void phoneTreeShape();

private:
    SplitView* pushedView();
    // Owns the view as its child widget. The bare pointers below are valid only between init and
    // cleanup.
    std::unique_ptr<QWidget> m_window;
    // Outlive the pages, which may log their last hook when the window goes.
    QStringList calls;
    // Starts as true so that a test expecting false passes only if onDestroy really ran and wrote
    // to it.
    bool subscribedAtDestroy = true;
    SplitView* m_view = nullptr;
    // The page at the bottom of the pane and the usual starting point for jumps. A test that
    // replaces it has to store the new one here.
    QWidget* m_tab = nullptr;
};

void TestFrameRoutes::initTestCase() {
    // Loads the texts once for the whole run; emptyPage compares a header title with one looked up
    // by key. If this fails, Qt Test runs none of the tests.
    QVERIFY(Utils::loadJSON());
}

void TestFrameRoutes::init() {
    calls.clear();
    subscribedAtDestroy = true;
    // Done for each row, so tests that clear the registrations or wire the real program need not
    // put the recorders back.
    registerRecorders();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1138, 761);
    m_view = new SplitView(m_window.get());
    // The view is sized by hand because the window has no layout that would stretch it.
    m_view->resize(1138, 761);
    m_tab = new QLabel(QStringLiteral("tab"));
    // The first page of the pane, which gives the page count of 1 that the tests start from.
    m_view->push(m_tab);
    OverlayLayer::instance().install(m_window.get());
    m_window->show();
    m_window->activateWindow();
    // Activation happens asynchronously, so wait for it before a test sends any keys to the
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Order matters: dialogs are closed and the layer is detached while the window still exists, then
// the window goes, and last the deferred deletes are carried out so that no object of this test
// lives on into the next.
void TestFrameRoutes::cleanup() {
    OverlayLayer::instance().closeAll();
    OverlayLayer::instance().install(nullptr);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFrameRoutes::routeTable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");

    // Every name, once with all its arguments and once with none (the table's defaults).
    for (const QString& name : GoSplitRouters::routeNames()) {
        // The defaults list has one entry for each argument, so its size is also the number of
        // arguments. The result is dereferenced unchecked, which relies on the name coming from
        // routeNames.
        const QStringList defaults = *GoSplitRouters::argumentDefaults(name);
        QStringList given;
        QString path = u'/' + name;
        // For a name with two arguments this gives "/name/v1/v2" and expects v1 and v2; the second
        // row is just "/name" and expects both defaults.
        for (qsizetype i = 0; i < defaults.size(); ++i) {
            given << QStringLiteral("v%1").arg(i + 1);
            path += QStringLiteral("/v%1").arg(i + 1);
        }
        QTest::addRow("%s given", qPrintable(name)) << path << name << given;
        QTest::addRow("%s defaults", qPrintable(name)) << (u'/' + name) << name << defaults;
    }
    QTest::newRow("article id") << "/homecontentdetailpage/123"
                                << "homecontentdetailpage" << QStringList{"123"};
    // Empty segments are dropped: "//homeseriespage//42/" leaves only homeseriespage and 42.
    QTest::newRow("doubled and trailing slashes") << "//homeseriespage//42/"
                                                  << "homeseriespage" << QStringList{"42"};
    QTest::newRow("no leading slash") << "homeplotpage/7"
                                      << "homeplotpage" << QStringList{"7"};
    // Arguments are passed on still percent-encoded, so the %2F inside the name does not act as a
    // separator and the space stays %20.
    QTest::newRow("encoded name kept as it is")
        << "/homelabelpage/12/a%2Fb%20c"
        << "homelabelpage" << QStringList{"12", "a%2Fb%20c"};
    // Since the empty segment is dropped before arguments are counted, "name" becomes the first
    // argument and the second falls back to its default, an empty string.
    QTest::newRow("empty tag id moves the name up") << "/homelabelpage//name"
                                                    << "homelabelpage" << QStringList{"name", ""};
    // The page takes two arguments, so the third segment, "9###1", is left out.
    QTest::newRow("player's third argument ignored")
        << "/homeplayerpage/c%3A1/u%3A2/9###1"
        << "homeplayerpage" << QStringList{"c%3A1", "u%3A2"};
    QTest::newRow("encoded web address")
        << "/web/https%3A%2F%2Fa.example%2Fp%3Fq%3D1"
        << "web" << QStringList{"https%3A%2F%2Fa.example%2Fp%3Fq%3D1"};
    // Shows why an address must be encoded first: the slashes cut it into "https:", "a.example"
    // and "p", and web takes just the first of them.
    QTest::newRow("unencoded address is cut") << "/web/https://a.example/p"
                                              << "web" << QStringList{"https:"};
    QTest::newRow("extra arguments ignored") << "/minesetpage/1/2"
                                             << "minesetpage" << QStringList{};
    // Missing trailing arguments are filled from the defaults one by one: the type is the given
    // "nickname" and the title is the default, empty.
    QTest::newRow("update page, title missing") << "/mineupdatepage/nickname"
                                                << "mineupdatepage" << QStringList{"nickname", ""};
}

void TestFrameRoutes::routeTable() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    // The tab is passed to show which pane to use; the new page lies on top of it, hence a count
    // of 2.
    GoSplitRouters::prepJumpRoute(m_tab, path);
    QCOMPARE(m_view->pageCount(), 2);
    // RecordedPage has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    auto* page = dynamic_cast<RecordedPage*>(m_view->topPage());
    QVERIFY(page);
    QCOMPARE(page->route, name);
    QCOMPARE(page->args, args);
    QVERIFY(page->isVisible());
}

void TestFrameRoutes::routeNamesAreTheTable() {
    const QStringList names = GoSplitRouters::routeNames();
    QCOMPARE(names.size(), 39);
    // A set of the same size as the list proves that no name occurs twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 39);
    QCOMPARE(names.first(), QStringLiteral("web"));
    QCOMPARE(names.last(), QStringLiteral("minebloggerpage"));
    // Registering is refused with false for a name outside the table, so the table alone decides
    // which routes exist.
    QVERIFY(!GoSplitRouters::registerPage(QStringLiteral("nosuchpage"),
                                          [](const QStringList&) { return new QWidget; }));
}

void TestFrameRoutes::nothingToOpen_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << "";
    QTest::newRow("one slash") << "/";
    QTest::newRow("only slashes") << "////";
}

// A path without a single non-empty segment has no name, so nothing is pushed. This differs from
// an unknown name, which does push an empty page.
void TestFrameRoutes::nothingToOpen() {
    QFETCH(QString, path);
    GoSplitRouters::prepJumpRoute(m_tab, path);
    QCOMPARE(m_view->pageCount(), 1);
    QCOMPARE(m_view->topPage(), m_tab);
}

// Names match only as a whole and with the same case, so "homesearch" does not find
// homesearchpage.
void TestFrameRoutes::unknownNameOpensEmptyPage_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("unknown") << "/nosuchpage/1/2";
    QTest::newRow("other case") << "/HomeSearchPage";
    QTest::newRow("prefix of a name") << "/homesearch";
}

void TestFrameRoutes::unknownNameOpensEmptyPage() {
    QFETCH(QString, path);
    GoSplitRouters::prepJumpRoute(m_tab, path);
    QCOMPARE(m_view->pageCount(), 2);
    QVERIFY(qobject_cast<EmptyPage*>(m_view->topPage()));
}

// A name that is in the table but has no builder is treated like an unknown one: the jump still
// pushes a page, the empty one.
void TestFrameRoutes::unregisteredNameOpensEmptyPage() {
    GoSplitRouters::clearRegistrations();
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/homesearchpage"));
    QVERIFY(qobject_cast<EmptyPage*>(m_view->topPage()));
}

void TestFrameRoutes::eachCallBuildsANewPage() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    QWidget* first = m_view->topPage();
    // Jumps from the page just opened, to the same route. The second page must be a new object on
    // top and not the first one brought forward, so the count goes to 3.
    GoSplitRouters::prepJumpRoute(first, QStringLiteral("/minesetpage"));
    QCOMPARE(m_view->pageCount(), 3);
    QVERIFY(m_view->topPage() != first);
    Utils::splitPopView(m_view->topPage());
    // Really deletes the closed page, so the next check shows that the first one survived it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_view->topPage(), first);
    Utils::splitPopView(first);
    QCOMPARE(m_view->topPage(), m_tab);
}

// Pairs each name in the table with the class the program must build for it.
void TestFrameRoutes::programPages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // Screens of other areas that have not been built yet open the empty page.
    const QHash<QString, QString> notYet = {
        {"homelabelpage", "HomeLabelPage"},
        {"homesearchpage", "HomeSearchPage"},
    };
    const QHash<QString, QString> pages = {
        {"web", "NormalWeb"},
        {"homecontentdetailpage", "HomeContentDetailPage"},
        {"homeseriespage", "HomeSeriesPage"},
        {"homeplotpage", "HomePlotPage"},
        {"homeplayerpage", "HomePlayerPage"},
        {"homepreviewviewpage", "HomePreviewViewPage"},
        {"hometopicdetailpage", "HomeTopicDetailPage"},
        {"mineupdatepage", "MineUpdatePage"},
        {"minenorquestionpage", "MineNorquestionPage"},
        {"mineloginpage", "MineLoginPage"},
        {"minesetpage", "MineSetPage"},
        {"minesharepage", "MineSharePage"},
        {"minegroupspage", "MineGroupsPage"},
        {"minerepliedcomments_page", "MineRepliedCommentsPage"},
        {"mineservicepage", "MineServicePage"},
        {"minecollectpage", "MineCollectPage"},
        {"minefollowpage", "MineFollowPage"},
        {"minesubscribepage", "MineSubscribePage"},
        {"minecontributionpage", "MineContributionPage"},
        {"minecontributionincomepage", "MineContributionIncomePage"},
        {"minecashrecordpage", "MineCashRecordPage"},
        {"mineagentocashpage", "MineAgenToCashPage"},
        {"homeeditorpage", "HomeEditorPage"},
        {"communityrulepage", "CommunityRulePage"},
        {"mineotherusercenter", "MineOtherUserCenter"},
        {"communitytopicdetailpage", "CommunityTopicDetailPage"},
        {"communitypostpage", "CommunityPostPage"},
        {"communityclassselectpage", "CommunityClassSelectPage"},
        {"minegoldcenterpage", "MineGoldCenterPage"},
        {"minevipcenterpage", "MineVIPCenterPage"},
        {"mineconsumptionpage", "MineConsumptionPage"},
        {"minevrecordpage", "MineVrecordPage"},
        {"minecommunitypage", "MineCommunityPage"},
        {"mineearnlistpage", "MineEarnListPage"},
        {"minebankcardlistpage", "MineBankcardListPage"},
        {"minesubscriptsetpage", "MineSubscriptSetPage"},
        {"minebloggerpage", "MineBloggerPage"},
    };
    // The two maps together must be as large as the table, 2 + 37 = 39. If a name were in both,
    // the sum could still be 39 with another name missing; the check for an empty class in the
    // loop catches that.
    QCOMPARE(notYet.size() + pages.size(), 39);
    for (const QString& name : GoSplitRouters::routeNames()) {
        const QString cls = pages.value(name, notYet.value(name));
        QVERIFY2(!cls.isEmpty(), qPrintable(name));
        QTest::newRow(qPrintable(name)) << name << cls;
    }
}

void TestFrameRoutes::programPages() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    GoSplitRouters::clearRegistrations();
    // Puts the program's builders in place of the recorders that init registered.
    wireProgram();
    GoSplitRouters::prepJumpRoute(m_tab, u'/' + name);
    QWidget* top = m_view->topPage();
    QVERIFY(top && top != m_tab);
    // Comparing the class name avoids including the header of every page. It works only for
    // classes with Q_OBJECT; without it the name of a base class would be reported.
    QCOMPARE(QString::fromLatin1(top->metaObject()->className()), className);
    // Until their screens are built, the pages show the empty page with its bar.
    static const QSet<QString> built = {"web",
                                        "homecontentdetailpage",
                                        "homeseriespage",
                                        "homeplotpage",
                                        "homeplayerpage",
                                        "homepreviewviewpage",
                                        "hometopicdetailpage",
                                        "mineloginpage",
                                        "minesetpage",
                                        "mineupdatepage",
                                        "minesharepage",
                                        "minevipcenterpage",
                                        "minegoldcenterpage",
                                        "minevrecordpage",
                                        "mineconsumptionpage",
                                        "mineservicepage",
                                        "minenorquestionpage",
                                        "minegroupspage",
                                        "homelabelpage",
                                        "homesearchpage",
                                        "communityrulepage",
                                        "communitytopicdetailpage",
                                        "mineotherusercenter",
                                        "minecommunitypage",
                                        "minecontributionpage",
                                        "minefollowpage",
                                        "minesubscribepage",
                                        "minecollectpage",
                                        "minerepliedcomments_page",
                                        "communitypostpage",
                                        "communityclassselectpage",
                                        "homeeditorpage",
                                        "mineagentocashpage",
                                        "minebankcardlistpage",
                                        "minecashrecordpage",
                                        "mineearnlistpage",
                                        "minecontributionincomepage",
                                        "minesubscriptsetpage",
                                        "minebloggerpage"};
    auto* page = qobject_cast<BaseWidget*>(top);
    QVERIFY(page && page->state());
    // Checks both ways: a page listed above must have a state of its own, and one that is not
    // listed must still have EmptyPageState. The list and the pages therefore have to change
    // together.
    QCOMPARE(bool(qobject_cast<EmptyPageState*>(page->state())), !built.contains(name));
}

// The token-invalid confirm asks for the user through the API layer's call: an unwired hook would
// stop this test (VEXA_STRICT_HOOKS=1) instead of firing "logout".
void TestFrameRoutes::programWiresTheApiHooks() {
    // Both hooks are emptied first, so the test can pass only through what wireProgram sets and
    // not through leftovers from an earlier test.
    NetworkHttp::setUserInfoCall({});
    LineSelection::setReportCall({});
    GoSplitRouters::clearRegistrations();
    wireProgram();
    QObject listener;
    int logouts = 0;
    // Adds 1 for a "logout" event and 0 for any other, so unrelated events do not disturb the
    // count.
    auto sub = UtilEventbus::instance().on(
        &listener, [&](const EventbusClass& e) { logouts += e.name() == u"logout"; });
    NetworkHttp::confirmTokenInvalid();
    // The event comes some time after the call, so wait up to 10 seconds for it.
    QTRY_COMPARE_WITH_TIMEOUT(logouts, 1, 10000);
}

void TestFrameRoutes::programPageArguments() {
    GoSplitRouters::clearRegistrations();
    wireProgram();
    // Each call pushes one more page and none is closed, so the pages pile up; each check looks
    // only at the new top page.
    auto open = [this](const QString& path) {
        GoSplitRouters::prepJumpRoute(m_tab, path);
        return m_view->topPage();
    };
    auto* update = qobject_cast<MineUpdatePage*>(open("/mineupdatepage/nickname/%E6%98%B5"));
    QVERIFY(update);
    QCOMPARE(update->type(), QStringLiteral("nickname"));
    // The page keeps its title as it stood in the path, still percent-encoded.
    QCOMPARE(update->title(), QStringLiteral("%E6%98%B5"));
    update = qobject_cast<MineUpdatePage*>(open("/mineupdatepage"));
    QVERIFY(update && update->type().isEmpty() && update->title().isEmpty());
    // Opened without an argument this page reports mode "0", not an empty string as the update
    // page does. The pages below are checked for the same default.
    QCOMPARE(qobject_cast<MineAgenToCashPage*>(open("/mineagentocashpage"))->mode(),
             QStringLiteral("0"));
    QCOMPARE(qobject_cast<MineAgenToCashPage*>(open("/mineagentocashpage/1"))->mode(),
             QStringLiteral("1"));
    QCOMPARE(qobject_cast<MineOtherUserCenter*>(open("/mineotherusercenter/ab12"))->aff(),
             QStringLiteral("ab12"));
    QCOMPARE(qobject_cast<MineOtherUserCenter*>(open("/mineotherusercenter"))->aff(),
             QStringLiteral("0"));
    QCOMPARE(qobject_cast<MineVrecordPage*>(open("/minevrecordpage/2"))->type(),
             QStringLiteral("2"));
    QCOMPARE(qobject_cast<MineVrecordPage*>(open("/minevrecordpage"))->type(), QStringLiteral("0"));
    QCOMPARE(
        qobject_cast<CommunityTopicDetailPage*>(open("/communitytopicdetailpage/9"))->topicId(),
        QStringLiteral("9"));
    QCOMPARE(qobject_cast<CommunityTopicDetailPage*>(open("/communitytopicdetailpage"))->topicId(),
             QStringLiteral("0"));
    QCOMPARE(qobject_cast<CommunityClassSelectPage*>(open("/communityclassselectpage"))->topicId(),
             QStringLiteral("0"));
}

void TestFrameRoutes::closingNeverEmptiesThePane() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesharepage"));
    QCOMPARE(m_view->pageCount(), 3);
    // Three pages and four pops: the first two close a page each, and the other two find only the
    // tab and must do nothing.
    for (int i = 0; i < 4; ++i) {
        m_view->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(m_view->pageCount(), 1);
    QCOMPARE(m_view->topPage(), m_tab);
    // The other ways to close must spare the last page too, and close reports its refusal by
    // returning false.
    Utils::splitPopView(m_tab);
    m_view->back();
    QVERIFY(!m_view->close(m_tab));
    QCOMPARE(m_view->pageCount(), 1);
    QVERIFY(m_tab->isVisible());
}

void TestFrameRoutes::pageClosingItselfLaterClosesItself() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    QPointer<QWidget> first = m_view->topPage();
    // The first page's failed load closes it a little later; by then another page is on top.
    QTimer::singleShot(50, first, [first] { Utils::splitPopView(first); });
    GoSplitRouters::prepJumpRoute(first, QStringLiteral("/minesharepage"));
    QPointer<QWidget> second = m_view->topPage();
    // The lower page must go while the upper one stays: three pages become two, with the second
    // still on top and visible.
    QTRY_VERIFY(!first);
    QVERIFY(second);
    QCOMPARE(m_view->pageCount(), 2);
    QCOMPARE(m_view->topPage(), second.data());
    QVERIFY(second->isVisible());
}

// A main page lies outside the pane's stack, so it is not counted and cannot be popped. Closing
// from it falls back to the top page of the pane and leaves the main page in place.
void TestFrameRoutes::finishFromOutsideThePaneClosesTheTop() {
    auto* left = new QLabel(QStringLiteral("left"));
    m_view->setMainPage(left);
    GoSplitRouters::prepJumpRoute(left, QStringLiteral("/minesetpage"));
    QCOMPARE(m_view->pageCount(), 2);
    Utils::splitPopView(left);
    QCOMPARE(m_view->pageCount(), 1);
    QCOMPARE(m_view->mainPage(), left);
}

void TestFrameRoutes::setSecondaryReplacesEveryPage() {
    // Leaves four pages in the pane, the tab and three others, which the call below must replace
    // with one.
    for (int i = 0; i < 3; ++i)
        GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    QPointer<QWidget> oldTab = m_tab;
    auto* next = new QLabel(QStringLiteral("next tab"));
    m_view->setSecondary(next);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_view->pageCount(), 1);
    QCOMPARE(m_view->topPage(), next);
    QVERIFY(!oldTab);
    // The old tab has been deleted, so the member must not keep pointing at it.
    m_tab = next;
}

void TestFrameRoutes::backKeyAndMouseButtonCloseTheTop() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesharepage"));
    // The key is sent to the window, while the mouse button below is pressed on the page itself;
    // both must reach the pane. The count goes from 3 to 2 to 1.
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_view->pageCount(), 2);
    QTest::mouseClick(m_view->topPage(), Qt::BackButton);
    QCOMPARE(m_view->pageCount(), 1);
    // With only the tab left, both ways back must have no effect.
    QTest::mouseClick(m_tab, Qt::BackButton);
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_view->pageCount(), 1);
}

void TestFrameRoutes::backIsBlockedByADialog() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/minesetpage"));
    auto close = Utils::showDialog([] { return Utils::dialogText(QStringLiteral("?")); });
    // While the dialog is open, going back must not close the page beneath it. After close() the
    // same key closes that page.
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_view->pageCount(), 2);
    close();
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_view->pageCount(), 1);
}

void TestFrameRoutes::emptyPage() {
    GoSplitRouters::prepJumpRoute(m_tab, QStringLiteral("/nosuchpage"));
    auto* page = qobject_cast<EmptyPage*>(m_view->topPage());
    QVERIFY(page);
    auto* header = page->findChild<PageHeader*>();
    QVERIFY(header && header->isVisible());
    QCOMPARE(header->title(), Utils::txt(QStringLiteral("404ym")));
    auto* text = page->findChild<QLabel*>(QStringLiteral("emptyPageText"));
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), QStringLiteral("404 not found page, please click back"));
    QPointer<EmptyPage> guard(page);
    // Clicks the widget around the text, near its corner, to show that the area and not just the
    // label reacts.
    QTest::mouseClick(text->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    // The pane changes its top page at once, but the closed page is deleted later, so only the
    // second check has to wait.
    QCOMPARE(m_view->topPage(), m_tab);
    QTRY_VERIFY(!guard);
}

void TestFrameRoutes::hooksRunInOrder() {
    auto* page = new ProbePage;
    page->calls = &calls;
    m_view->push(page);
    const QStringList build = {"backGroundView", "appbar", "pageBody"};
    // The build that didPush asks for is the first build itself.
    QTRY_COMPARE(calls, QStringList{"onCreate"} + build);
    // Waits a little longer to catch a second build that would come late.
    QTest::qWait(20);
    QCOMPARE(calls, QStringList{"onCreate"} + build);
    calls.clear();
    // Five requests in a row must be merged into one rebuild, so each build hook is logged once
    // and onCreate is not run again.
    for (int i = 0; i < 5; ++i)
        page->state()->setState();
    QTRY_COMPARE(calls, build);
    QTest::qWait(20);
    QCOMPARE(calls, build);
}

void TestFrameRoutes::barShowsOnlyAboveAnotherPage() {
    auto* bottom = new ProbePage;
    // Makes the probe the only page in the pane; with nothing below it to return to, it gets no
    // bar.
    m_view->setSecondary(bottom);
    m_tab = bottom;
    QVERIFY(!bottom->state()->showNav());
    QVERIFY(!bottom->findChild<PageHeader*>());

    auto* above = new ProbePage;
    m_view->push(above);
    QVERIFY(above->state()->showNav());
    // showNav is right as soon as the page is pushed, but the header appears only with the build,
    // which comes later.
    QTRY_VERIFY(above->findChild<PageHeader*>() && above->findChild<PageHeader*>()->isVisible());
    // Its back arrow closes it.
    QPointer<ProbePage> guard(above);
    auto* arrow = above->findChild<PageHeader*>()->findChild<TapBox*>();
    QVERIFY(arrow && arrow->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    QCOMPARE(m_view->topPage(), bottom);
    QTRY_VERIFY(!guard);
}

void TestFrameRoutes::setAppTitleDefaults() {
    auto* page = new ProbePage;
    // Set before the push, because onCreate runs during it: the title is checked right after the
    // push without waiting.
    page->onCreated = [](ProbeState* state) {
        auto* right = new QLabel(QStringLiteral("r"));
        state->setAppTitle(
            {.title = QStringLiteral("T"), .lineColor = 0xFF123456, .rightW = right});
    };
    m_view->push(page);
    BaseWidgetState* state = page->state();
    QCOMPARE(state->title(), QStringLiteral("T"));
    QCOMPARE(state->lineColor(), QColor::fromRgba(0xFF123456));
    QVERIFY(state->rightW());
    // A field that is not given takes its default, here a transparent bar.
    QCOMPARE(state->barColor(), QColor(Qt::transparent));
    QTRY_VERIFY(page->findChild<PageHeader*>());
    QTRY_COMPARE(page->findChild<PageHeader*>()->title(), QStringLiteral("T"));

    // Calling it without arguments resets the fields instead of keeping the old values: the title
    // becomes empty, the line colour goes back to 0xFFF5F5F5 and the right widget is removed. The
    // header follows with the next build.
    state->setAppTitle();
    QCOMPARE(state->title(), QString());
    QCOMPARE(state->lineColor(), QColor::fromRgba(0xFFF5F5F5));
    QVERIFY(!state->rightW());
    QTRY_COMPARE(page->findChild<PageHeader*>()->lineColor(), QColor::fromRgba(0xFFF5F5F5));
    QVERIFY(!page->findChild<PageHeader*>()->right());
}

void TestFrameRoutes::destroyAfterUnsubscribe() {
    auto* page = new ProbePage;
    page->calls = &calls;
    m_view->push(page);
    page->subscribedAtDestroy = &subscribedAtDestroy;
    QVERIFY(AppRouteObserver::instance().isSubscribed(page->state()));
    QPointer<ProbePage> guard(page);
    page->state()->finish();
    QTRY_VERIFY(!guard);
    // False shows that the state was unsubscribed before onDestroy ran, so the observer no longer
    // knew it by then.
    QVERIFY(!subscribedAtDestroy);
    QCOMPARE(calls.last(), QStringLiteral("onDestroy"));
    // Closing and deleting the page must not run the hook twice.
    QCOMPARE(calls.count(QStringLiteral("onDestroy")), 1);
}

void TestFrameRoutes::finishClosesOnlyItsOwnPage() {
    auto* bottom = new ProbePage;
    m_view->push(bottom);
    auto* top = new ProbePage;
    m_view->push(top);
    QPointer<ProbePage> bottomGuard(bottom), topGuard(top);
    // Guarded, because the state may already be gone when finish is called a second time.
    QPointer<BaseWidgetState> state(top->state());
    state->finish();
    // Called again while the page is on its way out, and once more late.
    if (state)
        state->finish();
    QTRY_VERIFY(!topGuard);
    // Leaves time for a late close to happen. If the repeated finish closed whatever was on top,
    // the bottom page would be gone by now.
    QTest::qWait(50);
    QVERIFY(bottomGuard);
    QCOMPARE(m_view->topPage(), bottom);
}

void TestFrameRoutes::advertItemOpensItsRoute() {
    const Json item = {{"url_str", "homelabelpage??id=12&title=a%20b"}, {"redirect_type", 1}};
    Utils::openRoute(m_tab, item);
    // Comes before the checks, since a failed check returns at once and would skip the reset.
    Utils::resetHooks();
    auto* page = dynamic_cast<RecordedPage*>(m_view->topPage());
    QVERIFY(page);
    QCOMPARE(page->route, QStringLiteral("homelabelpage"));
    QCOMPARE(page->args, (QStringList{"12", "a b"}));
}

// An empty name means that the location must open the empty page.
void TestFrameRoutes::phoneTree_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("article") << "/homecontentdetailpage/5"
                             << "homecontentdetailpage" << QStringList{"5"};
    QTest::newRow("nested under search") << "/homesearchpage/homecontentdetailpage/6"
                                         << "homecontentdetailpage" << QStringList{"6"};
    QTest::newRow("label") << "/homelabelpage/12/t"
                           << "homelabelpage" << QStringList{"12", "t"};
    // Only the last route on the way counts: the article's own argument, 5, is not passed to the
    // player.
    QTest::newRow("player under article") << "/homecontentdetailpage/5/homeplayerpage/c/u"
                                          << "homeplayerpage" << QStringList{"c", "u"};
    QTest::newRow("update page under settings") << "/minesetpage/mineupdatepage/nickname/n"
                                                << "mineupdatepage" << QStringList{"nickname", "n"};
    QTest::newRow("no children under series") << "/homeseriespage/1/homecontentdetailpage/2"
                                              << "" << QStringList{};
    QTest::newRow("no children under groups") << "/minegroupspage/web/x"
                                              << "" << QStringList{};
    // Here each parameter must be present. The split view's table would fill in a default for the
    // missing title.
    QTest::newRow("label needs both parameters") << "/homelabelpage/12"
                                                 << "" << QStringList{};
    // Settings can be opened from the root, but not from inside an article.
    QTest::newRow("settings not in list B") << "/homecontentdetailpage/5/minesetpage"
                                            << "" << QStringList{};
    QTest::newRow("unknown") << "/nosuchpage"
                             << "" << QStringList{};
}

void TestFrameRoutes::phoneTree() {
    QFETCH(QString, location);
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    std::unique_ptr<GoRouters> tree(GoRouters::init());
    // The tree uses the same registered builders, so the recorders show up here as well. The page
    // goes into no pane, so the test owns it and deletes it.
    std::unique_ptr<QWidget> page(tree->build(location));
    if (name.isEmpty()) {
        QVERIFY(qobject_cast<EmptyPage*>(page.get()));
        return;
    }
    auto* recorded = dynamic_cast<RecordedPage*>(page.get());
    QVERIFY(recorded);
    QCOMPARE(recorded->route, name);
    QCOMPARE(recorded->args, args);
}

void TestFrameRoutes::phoneTreeShape() {
    std::unique_ptr<GoRouters> tree(GoRouters::init());
    const PhoneRoute& root = tree->root();
    QCOMPARE(root.path, QStringLiteral("/"));
    QStringList paths;
    for (const PhoneRoute& r : root.routes)
        paths << r.path;
    const QStringList listA = {"web/:url",
                               "homesearchpage",
                               "homecontentdetailpage/:cid",
                               "homeseriespage/:cid",
                               "homeplotpage/:cid",
                               "homelabelpage/:mid/:title",
                               "mineloginpage",
                               "minesetpage",
                               "minesharepage",
                               "minegroupspage",
                               "minerepliedcomments_page",
                               "mineservicepage",
                               "minecollectpage"};
    const QStringList listB = {"web/:url",
                               "homeplayerpage/:cover/:url",
                               "homepreviewviewpage/:url",
                               "homecontentdetailpage/:cid",
                               "homeseriespage/:cid",
                               "homeplotpage/:cid",
                               "mineupdatepage/:type/:title",
                               "minenorquestionpage",
                               "homelabelpage/:mid/:title"};
    // The root holds list A followed by list B, 13 + 9 = 22 routes in this order. Some paths, such
    // as web/:url, are in both lists and so occur twice.
    QCOMPARE(paths, listA + listB);
    for (qsizetype i = 0; i < listA.size(); ++i) {
        QStringList children;
        for (const PhoneRoute& r : root.routes.at(i).routes)
            children << r.path;
        // Positions 3, 4 and 9 in list A are series, plot and groups, which have no children; each
        // of the others must have exactly list B. Adding a route to list A in front of them shifts
        // these numbers.
        const bool leaf = i == 3 || i == 4 || i == 9;
        QCOMPARE(children, leaf ? QStringList{} : listB);
    }
    // The list B routes placed directly under the root must have no children of their own.
    for (qsizetype i = listA.size(); i < root.routes.size(); ++i)
        QVERIFY(root.routes.at(i).routes.isEmpty());
}

// Supplies main() and the application object. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestFrameRoutes)
#include "test_frame_routes.moc"
