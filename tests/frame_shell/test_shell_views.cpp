/*
 * Drives the right-hand column, the tabbed navigation and the swiping pages with synthetic mouse
 * and wheel events, and checks what they show, select and open. The fixture starts a local server
 * once and is reset before each test; its first line is the current line from which the column
 * loads. A test builds a widget, hands it to the fixture to show, then waits with the QTRY macros
 * wherever the result comes through the event loop. Column tests go through showColumn, which also
 * sets the split view whose page count tells whether a tap navigated.
 */
#include "overlays/dialog_overlay.h"
#include "overlays/local_png.h"
#include "page/split_view.h"
#include "routing/go_split_routers.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "shell/swipe_pages.h"
#include "shell_test_support.h"
#include "store/util_eventbus.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/spinner.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace ShellTest;

namespace {

// An empty username makes a guest. The card reads allow as 1 for may publish and 0 for may not,
// and shows msg in the second case.
UserModel user(const QString& username, qint64 allow, const QString& msg) {
    UserModel u;
    u.username = username;
    u.create_content = CreateContentModel{allow, msg};
    return u;
}

// The pages are made without a parent and in title order, so page i belongs to title i.
QList<QWidget*> labelPages(int n) {
    QList<QWidget*> pages;
    for (int i = 0; i < n; ++i)
        pages << new QLabel(QStringLiteral("page %1").arg(i));
    return pages;
}

// Sends a whole left-button drag synchronously, so its direct effects can be checked on return. A
// negative dx moves left: -200 gives moves at -50, -100, -150 and -200, then a release at -200.
void drag(QWidget* target, int dx) {
    const QPointF start = target->rect().center();
    const QPointF globalStart = target->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, globalStart, Qt::LeftButton, Qt::LeftButton,
                      {});
    QCoreApplication::sendEvent(target, &press);
    // The mouse moves on the screen, whatever the target does meanwhile.
    for (int step = 1; step <= 4; ++step) {
        // Dividing by 4.0 keeps the fractions that integer division would drop for a dx that is
        // not a multiple of four.
        const QPointF by(dx * step / 4.0, 0);
        // A move reports no changed button, only the left one as held; a handler that tests
        // buttons() would otherwise see a plain hover.
        QMouseEvent move(QEvent::MouseMove, start + by, globalStart + by, Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
    }
    const QPointF by(dx, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, start + by, globalStart + by, Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

class TestShellViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.stop(); }
    // Qt Test calls this before each test function and before each data row, so every row starts
    // from a reset fixture.
    void init() { m_fx.reset(); }

    void contactGroups();
    void contactsEmptyOrRefused_data();
    void contactsEmptyOrRefused();
    void publishCard_data();
    void publishCard();
    void cardFollowsTheUserAfterRightBanner();

    void navStyles();
    void navInitIndex();
    void navTapSlidesPastWithoutSelecting();
    void navTapOnCurrentDoesNothing();
    void navSwipeAndOwnerSelect();
    void navWithoutTitles();
    void navTitleRowScrollsByWheelAndDrag();
    void pagesOutOfViewStandStill();

private:
    // A column in the pane of a split view, as the shell shows it.
    RightModuleUI* showColumn(bool isCommunity);

    Fixture m_fx;
    // Replaced by each showColumn call, so a test reads it only after calling that.
    SplitView* m_split = nullptr;
};

void TestShellViews::initTestCase() {
    QVERIFY(m_fx.start(1));
    AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
    for (const char* name : {"mineloginpage", "communitypostpage", "homeeditorpage"}) {
        const QString route = QString::fromLatin1(name);
        // The factory runs later, when a route is opened, so it holds its own copy of the name.
        // The object name lets a test tell which page ended up on top.
        GoSplitRouters::registerPage(route, [route](const QStringList&) -> QWidget* {
            auto* page = new QLabel(route);
            page->setObjectName(route);
            return page;
        });
    }
}

RightModuleUI* TestShellViews::showColumn(bool isCommunity) {
    // Set again for each column, so that its requests go to the first line whatever an earlier
    // test left here.
    AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
    m_split = new SplitView;
    auto* column = new RightModuleUI(Qt::white, isCommunity);
    // The column counts as the first page of the split view, so a page count of 1 means that
    // nothing was opened and 2 that one page was pushed.
    m_split->setSecondary(column);
    m_fx.show(m_split);
    return column;
}

void TestShellViews::contactGroups() {
    RightModuleUI* column = showColumn(false);
    QCOMPARE(column->width(), int(StyleTheme::rightWidth()));
    QTRY_VERIFY_WITH_TIMEOUT(!column->loading(), 10000);
    // Waited for separately, since the end of loading does not by itself show that the contact
    // widgets are built.
    QTRY_VERIFY(column->findChild<QWidget*>(QStringLiteral("rightContacts")));
    const Json& groups = column->groups();
    QCOMPARE(groups.size(), size_t(2));

    // One row per contact, in the server's order, with the icon of its service.
    QList<QWidget*> rows = column->findChildren<QWidget*>(QStringLiteral("rightContact"));
    // The search goes through all depths, so the four rows are those of both groups together.
    QCOMPARE(rows.size(), 4);
    QList<QString> icons;
    for (QWidget* row : rows)
        icons << row->findChild<LocalPNG*>(QStringLiteral("rightContactIcon"))->name();
    // The comparison also fixes the order, which the tap on row 1 below relies on. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(icons, (QList<QString>{"ov_mine_tg", "ov_mine_potato", "ov_mine_tg", "ov_mine_tg"}));
    const QStringList texts = [&] {
        QStringList all;
        for (QLabel* label : column->findChildren<QLabel*>())
            all << label->text();
        return all;
    }();
    QVERIFY(texts.contains(QString::fromStdString(groups[0]["name"].get<std::string>())));
    QVERIFY(texts.contains(Utils::txt(QStringLiteral("tgzq"))));

    tap(rows.at(1));
    // Comparing the whole list proves that one tap opened one address and nothing else.
    QCOMPARE(m_fx.opened, QList<QUrl>{QUrl(QStringLiteral("https://ptt.im/orvane_official"))});
}

void TestShellViews::contactsEmptyOrRefused_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty list") << false;
    QTest::newRow("refused") << true;
}

// Both cases end in the same no-data view without contact rows; only the refusal also shows the
// server's message as a toast.
void TestShellViews::contactsEmptyOrRefused() {
    QFETCH(bool, refused);
    // Looked up before the route is replaced, so that it can be put back: the server is shared by
    // all tests of this class.
    const auto original = m_fx.server->routes().find("/api/home/getContactList");
    QVERIFY(original);
    if (refused)
        m_fx.server->faults().set("/api/home/getContactList", Fault::refusal("维护中"));
    else
        m_fx.server->routes().add("/api/home/getContactList", [](const RouteTable::Request&) {
            // The group itself is present and only its data is empty, which differs from a reply
            // without groups.
            return RouteTable::ok({{"office_contact", {{"data", Json::array()}}}});
        });
    RightModuleUI* column = showColumn(false);
    QTRY_VERIFY_WITH_TIMEOUT(!column->loading(), 10000);
    // Put back before the checks below, because a failing check returns at once and would leave
    // the empty list to later tests.
    m_fx.server->routes().add("/api/home/getContactList", *original);
    QTRY_VERIFY(column->findChild<QWidget*>(QStringLiteral("rightNoData")));
    QVERIFY(column->findChildren<QWidget*>(QStringLiteral("rightContact")).isEmpty());
    QCOMPARE(Fixture::toastText(), refused ? QStringLiteral("维护中") : QString());
}

// An empty value in opens means that the tap stays on the column, and only then is toast compared.
// The guest rows show that a missing login comes first whatever allow says, and the community row
// that allow = 0 does not block a post there.
void TestShellViews::publishCard_data() {
    QTest::addColumn<bool>("isCommunity");
    QTest::addColumn<QString>("username");
    QTest::addColumn<qint64>("allow");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("toast");
    QTest::newRow("guest") << false << "" << qint64(1) << "mineloginpage"
                           << "";
    QTest::newRow("guest beside community") << true << "" << qint64(0) << "mineloginpage"
                                            << "";
    QTest::newRow("community") << true << "reader" << qint64(0) << "communitypostpage"
                               << "";
    QTest::newRow("may publish") << false << "reader" << qint64(1) << "homeeditorpage"
                                 << "";
    QTest::newRow("may not publish") << false << "reader" << qint64(0) << ""
                                     << "认证后可投稿";
}

void TestShellViews::publishCard() {
    QFETCH(bool, isCommunity);
    QFETCH(QString, username);
    QFETCH(qint64, allow);
    QFETCH(QString, opens);
    QFETCH(QString, toast);
    // Set before the column is built, because the card keeps acting for the user it was built
    // with.
    BaseStore::instance().setUser(user(username, allow, QStringLiteral("认证后可投稿")));
    RightModuleUI* column = showColumn(isCommunity);
    QTRY_VERIFY_WITH_TIMEOUT(!column->loading(), 10000);
    // Widgets given to deleteLater still count as children until this event is handled. Flushing
    // it keeps findChild from returning a card that is already due for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* card = column->findChild<QWidget*>(QStringLiteral("rightPublishCard"));
    QVERIFY(card->findChild<QLabel*>()->text() ==
            Utils::txt(isCommunity ? QStringLiteral("wyft") : QStringLiteral("tgzq")));
    tap(card);

    // A guest is asked first: the login page opens only after the confirm pill is clicked, so the
    // page count must still be 1 while the dialog is up.
    if (username.isEmpty()) {
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        QCOMPARE(qobject_cast<QLabel*>(dialog->content())->text(),
                 Utils::txt(QStringLiteral("zcyhcz")));
        QCOMPARE(dialog->cancelPill()->text(), Utils::txt(QStringLiteral("quxao")));
        QCOMPARE(dialog->confirmPill()->text(), Utils::txt(QStringLiteral("quren")));
        QCOMPARE(m_split->pageCount(), 1);
        QTest::mouseClick(dialog->confirmPill(), Qt::LeftButton);
    }
    if (opens.isEmpty()) {
        QCOMPARE(Fixture::toastText(), toast);
        QCOMPARE(m_split->pageCount(), 1);
        return;
    }
    // For a guest this page comes from the dialog's confirmation, for the others straight from the
    // tap on the card.
    QTRY_COMPARE(m_split->pageCount(), 2);
    QCOMPARE(m_split->topPage()->objectName(), opens);
}

void TestShellViews::cardFollowsTheUserAfterRightBanner() {
    BaseStore::instance().setUser(user(QString(), 0, QString()));
    RightModuleUI* column = showColumn(false);
    QTRY_VERIFY_WITH_TIMEOUT(!column->loading(), 10000);
    // The user changes; the card still acts for the user of its last build.
    BaseStore::instance().setUser(user(QStringLiteral("reader"), 1, QString()));
    // The dialog proves that the guest is still in force; had the card read the store now, the
    // editor would have opened without one.
    column->publish();
    QVERIFY(OverlayLayer::instance().topDialog());
    // Closed without confirming, so no login page is pushed and the later check for no dialog
    // starts from an empty overlay.
    OverlayLayer::instance().closeAll();

    QSignalSpy built(column, &RightModuleUI::built);
    UtilEventbus::instance().fire(EventbusClass(QStringLiteral("rightBanner")));
    // QSignalSpy::wait counts only signals that arrive after it starts, so this relies on the
    // rebuild coming through the event loop and not inside fire().
    QVERIFY(built.wait(2000));
    column->publish();
    QVERIFY(!OverlayLayer::instance().topDialog());
    QTRY_COMPARE(m_split->pageCount(), 2);
    QCOMPARE(m_split->topPage()->objectName(), QStringLiteral("homeeditorpage"));
}

// A select style given alone is ignored and both styles fall back to the black defaults; given
// together with a default style, both are used.
void TestShellViews::navStyles() {
    const TextStyle red = StyleTheme::font_red_246_12;
    const TextStyle gray = StyleTheme::font_gray_153_12;
    GenCustomNav one(labelPages(2), {"a", "b"}, {.selectStyle = red});
    QCOMPARE(one.selectStyle().color, StyleTheme::font_black_31_14_medium->color);
    QCOMPARE(one.selectStyle().weight, StyleTheme::font_black_31_14_medium->weight);
    QCOMPARE(one.defaultStyle().fontSize, StyleTheme::font_black_31_14->fontSize);
    GenCustomNav both(labelPages(2), {"a", "b"}, {.defaultStyle = gray, .selectStyle = red});
    QCOMPARE(both.selectStyle().color, red.color);
    QCOMPARE(both.defaultStyle().color, gray.color);
    QCOMPARE(genCustomNavTypeName(GenCustomNavType::line), QStringLiteral("GenCustomNavType.line"));
}

void TestShellViews::navInitIndex() {
    // Turns from -1 to -2 when the navigation calls selectFunc, which proves that the callback
    // ran.
    int currentWhenGiven = -1;
    std::function<void(int)> selectTab;
    GenCustomNavOptions options;
    options.initIndex = 2;
    options.selectFunc = [&](std::function<void(int)> select) {
        selectTab = std::move(select);
        currentWhenGiven = -2;
    };
    auto* nav = new GenCustomNav(labelPages(5), {"a", "b", "c", "d", "e"}, options);
    m_fx.show(nav);
    QCOMPARE(nav->currentIndex(), 2);
    // Read without waiting: the first page shown is already the initial one, with no slide from
    // page 0.
    QCOMPARE(nav->pageView()->position(), 2.0);
    QVERIFY(selectTab);
    QCOMPARE(currentWhenGiven, -2);
    QVERIFY(nav->titleView(2)->findChild<LocalPNG*>(QStringLiteral("navDot")));
    QVERIFY(!nav->titleView(0)->findChild<LocalPNG*>(QStringLiteral("navDot")));
}

// A tap selects its target at once and the pages follow with a slide. Going from 0 to 2 passes
// page 1, which must not be reported as selected on the way.
void TestShellViews::navTapSlidesPastWithoutSelecting() {
    auto* nav = new GenCustomNav(labelPages(3), {"a", "b", "c"}, {.type = GenCustomNavType::line});
    m_fx.show(nav);
    QSignalSpy changed(nav, &GenCustomNav::currentChanged);
    QList<double> positions;
    connect(nav->pageView(), &SwipePages::positionChanged, this, [&](double p) { positions << p; });
    tap(nav->titleView(2));
    QVERIFY(nav->tapping());
    QCOMPARE(nav->currentIndex(), 2);
    QTRY_VERIFY(!nav->tapping());
    // Leaves time for a late second change signal before the count is taken.
    QTest::qWait(50);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(nav->currentIndex(), 2);
    QCOMPARE(nav->pageView()->position(), 2.0);
    // The slide went across the middle page.
    QVERIFY(std::any_of(positions.begin(), positions.end(),
                        [](double p) { return p > 0.6 && p < 1.4; }));
}

void TestShellViews::navTapOnCurrentDoesNothing() {
    auto* nav = new GenCustomNav(labelPages(3), {"a", "b", "c"});
    m_fx.show(nav);
    QSignalSpy changed(nav, &GenCustomNav::currentChanged);
    tap(nav->titleView(0));
    QVERIFY(!nav->tapping());
    // Longer than a whole slide, so a slide started by mistake would have moved the position or
    // sent a signal by now.
    QTest::qWait(GenCustomNav::kSlideMs + 50);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(nav->pageView()->position(), 0.0);
}

void TestShellViews::navSwipeAndOwnerSelect() {
    std::function<void(int)> selectTab;
    auto* nav = new GenCustomNav(labelPages(3), {"a", "b", "c"},
                                 {.selectFunc = [&](auto select) { selectTab = select; }});
    m_fx.show(nav);
    // Three quarters of the width to the left, for example -300 on a width of 400, ends nearer to
    // page 1 than to page 0. The index changes by the release, while the position still has to
    // settle and is waited for.
    drag(nav->pageView(), -nav->pageView()->width() * 3 / 4);
    QCOMPARE(nav->currentIndex(), 1);
    QTRY_COMPARE(nav->pageView()->position(), 1.0);

    selectTab(2);
    QCOMPARE(nav->currentIndex(), 2);
    // Selecting through the owner's function jumps: the position is final at once, unlike after a
    // tap on a title.
    QCOMPARE(nav->pageView()->position(), 2.0);
}

// Without titles the navigation builds neither page view nor titles, and the pages it was given
// stay hidden.
void TestShellViews::navWithoutTitles() {
    QList<QWidget*> pages = labelPages(2);
    auto* nav = new GenCustomNav(pages, {});
    m_fx.show(nav);
    QVERIFY(!nav->pageView());
    QVERIFY(!nav->titleView(0));
    QVERIFY(!pages.at(0)->isVisible());
}

void TestShellViews::navTitleRowScrollsByWheelAndDrag() {
    QStringList titles;
    // Forty titles make the row wider than the window, without which there would be nothing to
    // scroll.
    for (int i = 0; i < 40; ++i)
        titles << QStringLiteral("分类标题 %1").arg(i);
    QList<QWidget*> pages = labelPages(int(titles.size()));
    auto* nav = new GenCustomNav(pages, titles);
    m_fx.show(nav);
    auto* scroll = nav->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QScrollBar* bar = scroll->horizontalScrollBar();
    // The scroll range is known only after layout, so it is waited for before any event is sent.
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);

    // An ordinary wheel turns the row sideways, over a title or beside it.
    QWidget* title = nav->titleView(2);
    const QPointF at = title->rect().center();
    // One ordinary notch down: only the vertical angle is set, with no pixel delta, and it must
    // still move the horizontal bar forward.
    QWheelEvent down(at, title->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(title, &down);
    const int afterWheel = bar->value();
    QVERIFY(afterWheel > 0);
    // The same notch upwards, sent to the viewport, brings the row back to its start.
    QWheelEvent up(at, title->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &up);
    QCOMPARE(bar->value(), 0);

    // A drag moves the row with the mouse and selects nothing.
    QSignalSpy changed(nav, &GenCustomNav::currentChanged);
    drag(nav->titleView(3), -200);
    // The row follows the pointer one to one: 200 pixels to the left raise the bar from 0 to 200.
    QCOMPARE(bar->value(), 200);
    QTest::qWait(GenCustomNav::kSlideMs + 50);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(nav->currentIndex(), 0);
    // A tap without moving still selects.
    tap(nav->titleView(4));
    QCOMPARE(nav->currentIndex(), 4);
}

// A page out of view is hidden, so that a spinner on it (a tab not chosen yet) does not tick.
void TestShellViews::pagesOutOfViewStandStill() {
    QList<QWidget*> pages;
    QList<Spinner*> spinners;
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        // The spinner is a child of its page, so hiding the page makes isVisible() false for it
        // too.
        spinners << new Spinner(Qt::red, 30, 2, page);
        pages << page;
    }
    auto* swipe = new SwipePages(pages);
    swipe->resize(300, 200);
    m_fx.show(swipe);
    const auto ticking = [&] {
        QList<bool> running;
        for (Spinner* s : spinners)
            running << s->isVisible(); // a spinner ticks while it is shown
        return running;
    };
    QTRY_COMPARE(ticking(), (QList<bool>{true, false, false}));
    QList<QList<bool>> during;
    connect(swipe, &SwipePages::positionChanged, this, [&](double p) {
        // Samples only well inside the slide, away from its ends, where one of the two pages may
        // already be hidden.
        if (p > 0.2 && p < 0.8)
            during << ticking();
    });
    swipe->slideTo(1, 200);
    QTRY_COMPARE(swipe->position(), 1.0);
    // Guards the next check, since first() on an empty list is invalid.
    QVERIFY(!during.isEmpty());
    // Both pages show while the slide shows a part of each.
    QCOMPARE(during.first(), (QList<bool>{true, true, false}));
    QCOMPARE(ticking(), (QList<bool>{false, true, false}));
    swipe->jumpTo(2);
    // No wait here: a jump must switch the visible page before it returns.
    QCOMPARE(ticking(), (QList<bool>{false, false, true}));
}

QTEST_MAIN(TestShellViews)
#include "test_shell_views.moc"
