// A double click is one tap: the personal centre's buttons, rows and retries, clicked twice as
// the window system delivers a double click to whatever is under the pointer, against a
// stand-in that answers at once (the first click's reply applied before the second click) and
// one that answers slowly. One request per gesture, nothing opened under the pointer.
#include "cards/subscript_sheet.h"
#include "global/reply_pool.h"
#include "inputs/file_picker.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_centre_state.h"
#include "mine/mine_follow_page.h"
#include "mine/mine_other_user_center.h"
#include "mine/mine_page.h"
#include "mine/mine_pay_sheet.h"
#include "mine/mine_service_page.h"
#include "mine/mine_set_page.h"
#include "mine/mine_update_page.h"
#include "mine/mine_user_row_delegate.h"
#include "mine/mine_vip_center_page.h"
#include "mine_peer_support.h"
#include "overlays/dialog_overlay.h"
#include "overlays/status_stack.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"
#include "widgets/tap_rule.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <functional>

namespace {

/// What one row sets up: the widget whose middle is double-clicked, when the first click's
/// effect has been applied, and what must hold once everything has settled.
struct Case {
    // Guarded because the first click may destroy the widget, as when a page is popped or a dialog
    // closes. A null target is also how make() reports that a screen could not be set up.
    QPointer<QWidget> target;
    // Polled between the two clicks. The second click is sent as soon as this holds, so it decides
    // what the screen looks like when that click lands.
    std::function<bool()> applied;
    std::function<void()> check;
};

/// No API request of the client is still on its way or being read.
bool settled() {
    auto* manager = NetworkHttp::_apiDio().findChild<QNetworkAccessManager*>();
    // With no manager there is nothing to wait for on the network side, and only the reply threads
    // decide.
    if (manager)
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            if (!reply->isFinished())
                return false;
    // Queued events are delivered before the thread count is read, so work that such an event
    // hands to the pool is still counted.
    QCoreApplication::sendPostedEvents();
    return ReplyPool::pool().activeThreadCount() == 0;
}

/// The widget under `at` (window coordinates), as the window system picks it.
QWidget* under(QWidget* window, QPoint at) {
    // childAt skips hidden widgets and those transparent for mouse events, and gives null where no
    // child lies. The window itself then receives the event.
    QWidget* w = window->childAt(at);
    return w ? w : window;
}

/// A double click in the middle of `target`, each event to the widget under the pointer at its
/// time: press and release, the events processed until `applied`, then the second press as a
/// double click and its release.
void doubleClick(QWidget* target, const std::function<bool()>& applied) {
    // The window and the point are worked out once, before the first click, since the target may
    // be gone or moved by the time of the second.
    QWidget* window = target->window();
    // Pending layout passes run first. Otherwise the centre could be taken from a geometry that is
    // about to change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget* first = under(window, at);
    QTest::mousePress(first, Qt::LeftButton, {}, first->mapFrom(window, at));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFrom(window, at));
    // On a timeout the macro records the failure and returns from this helper alone: the second
    // click is not sent, but the calling test carries on to its own checks.
    QTRY_VERIFY_WITH_TIMEOUT(applied(), 20000);
    // Looked up again rather than reused, because the first click may have uncovered another
    // widget at the same point, and that one must not react.
    QWidget* second = under(window, at);
    QTest::mouseDClick(second, Qt::LeftButton, {}, second->mapFrom(window, at));
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->mapFrom(window, at));
}

} // namespace

// Each data row goes through make(), which builds a screen and returns a Case.
// doubleClickIsOneTap() then clicks its target, waits for network, reply threads and loading
// overlays to come to rest, and runs the row's check. init() and cleanup() separate the rows, so a
// row may leave its page or sheet open.
class TestMineDoubleTaps : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // Guarded, so a split view destroyed with its window leaves null here and not a dangling
    // pointer.
    QPointer<SplitView> m_split;
    // Calls that reached the stubbed file picker. init() sets it back to 0, and it must still be 0
    // after both clicks.
    int m_picks = 0;

    size_t count(const char* path) const { return f.requests(path).size(); }
    bool logIn(const char* username) { return MinePeer::logInAndLoad(f, username); }
    template <class State> State* open(BaseWidget* page, QWidget* under = nullptr) {
        return MinePeer::open<State>(f, m_split, page, under);
    }
    // Accepts a null root, so a failed step in make() ends as a null target and not as a crash.
    static QWidget* named(QObject* root, const char* name) {
        return root ? root->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    }
    MineUpdatePageState* editor(const QString& mode, QWidget* under = nullptr) {
        auto* page = new MineUpdatePage(mode, QStringLiteral("码"));
        return open<MineUpdatePageState>(page, under);
    }
    /// Another user's centre, loaded, for a reader who has coins.
    MineOtherUserCenterState* peerCentre() {
        // Null means that the login, the page or its first load failed. Callers then return a Case
        // without a target, which fails the row.
        if (!logIn("zhao_ran"))
            return nullptr;
        auto* state =
            open<MineOtherUserCenterState>(new MineOtherUserCenter(QStringLiteral("81004")));
        if (!state || !QTest::qWaitFor([state] { return !state->isLoading(); }, 20000))
            return nullptr;
        return state;
    }
    /// The rows: each makes its screen and names its target.
    Case make(const QString& name);

private slots:
    void initTestCase() {
        QVERIFY(f.start(1));
        // The stub counts the call and never runs the Done callback, so no native dialog can block
        // the run and no file is ever chosen.
        FilePicker::setPicker(
            [this](QWidget*, FilePicker::Kind, const FilePicker::Done&) { ++m_picks; });
    }
    void init() {
        f.resetAll();
        m_picks = 0;
    }
    void cleanup() {
        // Sheets hang under the overlay host and not under the page, so they are deleted on their
        // own before the window is cleared. One left open would otherwise cover the next row's
        // screen.
        if (QWidget* host = OverlayLayer::instance().host())
            qDeleteAll(host->findChildren<BottomSheet*>());
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() {
        // The counting picker captures this object, so it is taken out before the object is
        // destroyed.
        FilePicker::setPicker({});
        f.stop();
    }

    void doubleClickIsOneTap_data() {
        QTest::addColumn<QString>("name");
        // These names are also the keys that make() compares, so a new row needs a branch there. A
        // name without one gets an empty Case and fails on the target check. The last two are
        // matched by the word "retry" and told apart by their prefix.
        for (const char* name :
             {"balance payment", "online payment", "follow", "unfollow pill", "redeem",
              "invitation", "code send", "nickname save", "club join", "logout",
              "withdrawal confirm", "service retry, slow reply", "centre retry, slow reply"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void doubleClickIsOneTap() {
        QFETCH(QString, name);
        Case c = make(name);
        QVERIFY(c.target);
        // A row proves something about the rule only while the rule is installed, so its absence
        // is a failure of its own.
        QVERIFY(TapRule::isInstalled());
        QTRY_VERIFY(c.target->isVisible());
        doubleClick(c.target, c.applied);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, 20000);
        // Settled is asked a second time because applying a reply, or closing the loading overlay,
        // can start a follow-up request that the first wait could not see.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        c.check();
        // Nothing under the pointer opened a page, a dialog or the system browser.
        QCOMPARE(f.routes, QStringList());
        QCOMPARE(m_picks, 0);
    }

    // Two clicks further apart than the double-click interval are two taps; a field keeps its
    // double click (the word under the pointer selected); a button takes one.
    void theRuleItself() {
        auto* page = new QWidget;
        auto* button = new PillButton(QStringLiteral("按钮"), Qt::red,
                                      StyleTheme::font_white_255_14.now(), page);
        button->setGeometry(10, 10, 120, 40);
        auto* field = new QLineEdit(QStringLiteral("hello world"), page);
        field->setGeometry(10, 80, 300, 40);
        f.show(page);
        QTRY_VERIFY(button->isVisible());
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, this, [&] { ++clicks; });
        // The condition holds at once, so the second press follows the first directly and the pair
        // must count as a single click.
        doubleClick(button, [] { return true; });
        QCOMPARE(clicks, 1);
        // Waits past the platform's interval with 50 ms to spare, so the next press cannot be
        // taken for part of the double click. With an interval of 400 ms the wait is 450 ms.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        // The second click at the same place after the interval, as its own press.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2 + 1);

        // A scroll bar's clicks each move it a page.
        auto* bar = new QScrollBar(Qt::Vertical, page);
        bar->setGeometry(400, 10, 20, 300);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        // The bar is created after its page was shown, and Qt does not show such late children by
        // itself.
        bar->show();
        // Near the bottom of the 300 pixel bar, below the slider even after it has moved. The
        // press and the double click then both hit the groove and page down: 0 to 10, then 10 to
        // 20. If the rule swallowed the second, the value would stay at 10.
        const QPoint low(10, 280);
        QTest::mouseClick(bar, Qt::LeftButton, {}, low);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, low);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, low);
        QCOMPARE(bar->value(), 20);

        field->setFocus();
        // The width of "hel" plus a few pixels for the field's margin puts the pointer inside
        // "hello", so the double click selects that word and leaves "world" alone.
        const QPoint word(field->fontMetrics().horizontalAdvance(QStringLiteral("hel")) + 6,
                          field->height() / 2);
        QTest::mouseClick(field, Qt::LeftButton, {}, word);
        QTest::mouseDClick(field, Qt::LeftButton, {}, word);
        QTest::mouseRelease(field, Qt::LeftButton, {}, word);
        QCOMPARE(field->selectedText(), QStringLiteral("hello"));
    }
};

// Builds the screen for one row up to the moment before the first click. A step that fails returns
// the Case with its target still null, which the caller reports. The lambdas run after this
// function has returned, so they capture locals by value.
Case TestMineDoubleTaps::make(const QString& name) {
    Case c;
    if (name == QLatin1String("balance payment") || name == QLatin1String("online payment")) {
        const bool balance = name.startsWith(QLatin1String("balance"));
        if (!logIn("chen_mo"))
            return c;
        auto* state = open<MineCentreState>(new MineVIPCenterPage);
        if (!state || !QTest::qWaitFor([state] { return !state->isLoading(); }, 20000))
            return c;
        // Read before paying, so the check can compare against the balance this login really
        // loaded.
        const qint64 before = BaseStore::instance().user()->money;
        MinePaySheet* sheet = state->pay();
        if (!sheet)
            return c;
        // Goes from the last channel down, so the first suitable one is selected last and stays
        // selected. For the online row a suitable channel is one other than "money": with channels
        // A, money, B it selects B, then A, and ends on A.
        for (int i = sheet->channelCount() - 1; i >= 0; --i)
            if ((sheet->channelAt(i) == QLatin1String("money")) == balance)
                sheet->select(i);
        // Requests made while the screen loaded are dropped here, so the counts below cover the
        // clicks alone.
        f.server->log().clear();
        c.target = named(sheet, "paySubmit");
        const char* path = balance ? "/api/order/exchange" : "/api/order/createPaying";
        // The request has been made and the loading overlay is gone again, so nothing but the tap
        // rule stands between the second click and the sheet.
        c.applied = [this, path] {
            return count(path) == 1 && OverlayLayer::instance().loadingCount() == 0;
        };
        c.check = [this, path, balance, before] {
            QCOMPARE(count(path), size_t(1));
            if (balance) {
                // The new balance reaches the store with the user info request that follows the
                // payment, so that request must arrive and be read before the money is compared.
                // One purchase takes 300; a second would have taken 600.
                QTRY_VERIFY_WITH_TIMEOUT(count("/api/user/userInfo") >= 1, 20000);
                QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
                QCOMPARE(BaseStore::instance().user()->money, before - 300);
            } else {
                // Online payment is expected to open one address, so that entry is checked and
                // then removed.
                QCOMPARE(f.opened.size(), 1);
                f.opened.clear();
            }
        };
        return c;
    }
    if (name == QLatin1String("follow")) {
        MineOtherUserCenterState* state = peerCentre();
        if (!state)
            return c;
        f.server->log().clear();
        c.target = named(state, "followButton");
        // Waits until the button shows the followed text. A second tap at that moment would send
        // the toggle again and undo the follow, which both the count and the text would reveal.
        c.applied = [this, state] {
            return count("/api/user/toggle_follow") == 1 && settled() &&
                   state->followText() == Utils::txt("yguanz");
        };
        c.check = [this, state] {
            QCOMPARE(count("/api/user/toggle_follow"), size_t(1));
            QCOMPARE(state->followText(), Utils::txt("yguanz"));
            // The stand-in as it was.
            state->tapFollow();
            QTRY_COMPARE_WITH_TIMEOUT(state->followText(), Utils::txt("guanz"), 20000);
        };
        return c;
    }
    if (name == QLatin1String("club join")) {
        // Must come before peerCentre() logs in, so that the client loads a balance of 100.
        f.server->users().update(1003, [](Json& u) { u["money"] = 100; });
        MineOtherUserCenterState* state = peerCentre();
        if (!state)
            return c;
        state->tapClub();
        auto* sheet = f.window->findChild<SubscriptSheet*>();
        if (!sheet)
            return c;
        sheet->select(0);
        f.server->log().clear();
        c.target = named(sheet, "sheetButton");
        c.applied = [this, state] {
            return count("/api/postclub/join_club") == 1 && settled() &&
                   state->clubText() == Utils::txt("ydyue");
        };
        c.check = [this] {
            QCOMPARE(count("/api/postclub/join_club"), size_t(1));
            // Joining once takes the 100 coins down to 75. A second join at the same price would
            // leave 50.
            QCOMPARE(BaseStore::instance().user()->money, 75);
        };
        return c;
    }
    if (name == QLatin1String("unfollow pill")) {
        if (!logIn("lin_xiaoyu"))
            return c;
        auto* state = open<MineFollowPageState>(new MineFollowPage);
        // The whole list has to be loaded first. A further page arriving between the clicks would
        // change the size that the checks compare.
        if (!state || !QTest::qWaitFor([state] { return state->list()->isNoMore(); }, 20000))
            return c;
        JsonListModel* model = state->list()->model();
        // Two rows are the least that will do, since the second one has to slide up under the
        // pointer once the first is gone.
        if (model->size() < 2)
            return c;
        const int before = model->size();
        // Identifies the row that will stand under the second click. It must be at index 0
        // afterwards, which shows that it was not unfollowed as well.
        const qint64 next = model->item(1)->value("aff", qint64(0));
        RefreshListView* view = state->listWidget()->listView();
        const QRect rect = view->visualRect(view->model()->index(0, 0));
        // The pill is painted by the delegate and is no widget, so its place comes from the
        // delegate's own layout for the current row width. It is relative to the row, hence the
        // shift by the row's corner below.
        const QRectF pill = MineUserRowDelegate::layout(*model->item(0), rect.width(), true).pill;
        // The pill's place as a widget of its own, for the clicks' point.
        auto* spot = new QWidget(view->viewport());
        // Makes childAt look through the marker, so the clicks reach the list's viewport as a real
        // pointer would.
        spot->setAttribute(Qt::WA_TransparentForMouseEvents);
        spot->setGeometry(QRectF(pill.translated(rect.topLeft())).toRect());
        spot->show();
        f.server->log().clear();
        c.target = spot;
        // Holds only once the first row has left the model, so the second click falls on the pill
        // of the user who moved up.
        c.applied = [this, model, before] {
            return count("/api/user/toggle_follow") == 1 && settled() &&
                   model->size() == before - 1;
        };
        c.check = [this, model, next, before] {
            QCOMPARE(count("/api/user/toggle_follow"), size_t(1));
            QCOMPARE(model->size(), before - 1);
            QCOMPARE(model->item(0)->value("aff", qint64(0)), next);
        };
        return c;
    }
    if (name == QLatin1String("redeem") || name == QLatin1String("invitation")) {
        const bool redeem = name == QLatin1String("redeem");
        if (!logIn("zhao_ran"))
            return c;
        MineUpdatePageState* state =
            editor(redeem ? QStringLiteral("code") : QStringLiteral("invite"));
        if (!state)
            return c;
        state->mainField()->insert(QStringLiteral("NOSUCH01"));
        f.server->log().clear();
        c.target = named(state, "updateConfirm");
        // Both modes share the same editor and confirm button; only the address to be counted
        // differs.
        const char* path = redeem ? "/api/home/exchange" : "/api/user/invitation";
        c.applied = [this, path] {
            return count(path) == 1 && OverlayLayer::instance().loadingCount() == 0;
        };
        c.check = [this, path] { QCOMPARE(count(path), size_t(1)); };
        return c;
    }
    if (name == QLatin1String("code send")) {
        if (!logIn("zhao_ran"))
            return c;
        MineUpdatePageState* state = editor(QStringLiteral("email"));
        if (!state)
            return c;
        state->mainField()->insert(QStringLiteral("twice@orvane.net"));
        f.server->log().clear();
        c.target = named(state, "updateSendCode");
        c.applied = [this] {
            return count("/api/account/sendEmailCode") == 1 &&
                   OverlayLayer::instance().loadingCount() == 0;
        };
        c.check = [this, state] {
            QCOMPARE(count("/api/account/sendEmailCode"), size_t(1));
            // Only the ending of the button's text is compared, whatever stands before it.
            QVERIFY(state->sendCodeText().endsWith(Utils::txt(QStringLiteral("mhcf"))));
        };
        return c;
    }
    if (name == QLatin1String("nickname save")) {
        if (!logIn("zhao_ran"))
            return c;
        // The editor over the settings page, its button where the avatar row is beneath.
        auto* settings = open<BaseWidgetState>(new MineSetPage);
        QWidget* avatar = settings ? named(settings->page<QWidget>(), "setAvatar") : nullptr;
        if (!avatar || !QTest::qWaitFor([avatar] { return avatar->isVisible(); }))
            return c;
        // Measured in window coordinates while the settings page is on top, before the editor
        // covers it.
        const QRect avatarBox(avatar->mapTo(avatar->window(), QPoint()), avatar->size());
        // Goes null when the editor is destroyed, which is the sign that the save has closed the
        // page.
        QPointer<BaseWidget> editorPage =
            new MineUpdatePage(QStringLiteral("nickname"), QStringLiteral("昵称"));
        m_split->push(editorPage);
        // The page gets its state some time after the push, and the cast below needs it to exist.
        if (!QTest::qWaitFor([editorPage] { return editorPage && editorPage->state(); }))
            return c;
        auto* state = static_cast<MineUpdatePageState*>(editorPage->state());
        state->mainField()->insert(QStringLiteral("一次"));
        QWidget* confirm = named(state, "updateConfirm");
        if (!confirm || !QTest::qWaitFor([confirm] { return confirm->isVisible(); }))
            return c;
        // Converts the avatar row's box from window coordinates to those of the button's parent,
        // so both cover the same pixels. When the editor closes after the first click, the second
        // lands on the avatar row, and the picker count must remain 0.
        confirm->setGeometry(
            QRect(confirm->parentWidget()->mapFrom(confirm->window(), avatarBox.topLeft()),
                  avatarBox.size()));
        f.server->log().clear();
        c.target = confirm;
        c.applied = [editorPage, avatar] { return editorPage.isNull() && avatar->isVisible(); };
        c.check = [this] { QCOMPARE(count("/api/user/updateUserInfo"), size_t(1)); };
        return c;
    }
    if (name == QLatin1String("logout")) {
        if (!logIn("lin_xiaoyu"))
            return c;
        // The settings page over the mine tab, its button where the tab's income cell is.
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        auto* tab = new MinePage(false);
        m_split->setSecondary(tab);
        QLabel* income = nullptr;
        // Polled, because the label may appear only with the loaded data. The last visible match
        // is kept, and loading must be over so that the cell no longer moves.
        const auto incomeShown = [tab, &income] {
            for (QLabel* label : tab->findChildren<QLabel*>())
                if (label->text() == Utils::txt("gfsy") && label->isVisible())
                    income = label;
            return !tab->isLoading() && income;
        };
        if (!QTest::qWaitFor(incomeShown, 20000))
            return c;
        // Lets outstanding layout events run before the cell is measured.
        QCoreApplication::sendPostedEvents();
        const QRect cellBox(income->parentWidget()->mapTo(income->window(), QPoint()),
                            income->parentWidget()->size());
        QPointer<BaseWidget> settings = new MineSetPage;
        m_split->push(settings);
        if (!QTest::qWaitFor([settings] { return settings && settings->state(); }))
            return c;
        BaseWidgetState* state = settings->state();
        QWidget* logout = named(state, "setLogout");
        if (!logout || !QTest::qWaitFor([logout] { return logout->isVisible(); }))
            return c;
        // Same placing as in the nickname row: once the settings page is gone, the second click
        // meets the income cell, and the list of opened routes must stay empty.
        logout->setGeometry(QRect(
            logout->parentWidget()->mapFrom(logout->window(), cellBox.topLeft()), cellBox.size()));
        f.server->log().clear();
        c.target = logout;
        c.applied = [settings, tab] { return settings.isNull() && tab->isVisible(); };
        c.check = [this] {
            QCOMPARE(count("/api/user/clear_cached"), size_t(1));
            // An empty user name in the store shows that the logout was carried out and not merely
            // requested.
            QCOMPARE(BaseStore::instance().user()->username, QString());
        };
        return c;
    }
    if (name == QLatin1String("withdrawal confirm")) {
        if (!logIn("chen_mo"))
            return c;
        auto* state = open<MineAgenToCashPageState>(new MineAgenToCashPage(QStringLiteral("1")));
        // The withdrawal form is usable only after its account has arrived as an object, so the
        // dialog is not asked for earlier.
        if (!state || !QTest::qWaitFor([state] { return state->account().is_object(); }, 20000))
            return c;
        // More than the balance: the server refuses, the form stays.
        state->amountField()->insert(QStringLiteral("99999999"));
        state->askWithdraw();
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        // Without a dialog the list is empty and the row fails on its null target, so first() is
        // never called on an empty list.
        QList<PillButton*> buttons =
            dialog ? dialog->findChildren<PillButton*>() : QList<PillButton*>();
        if (buttons.isEmpty())
            return c;
        // The dialog's confirm, the rightmost button, over the form's own button.
        PillButton* confirm = buttons.first();
        for (PillButton* b : buttons)
            if (b->mapToGlobal(QPoint()).x() > confirm->mapToGlobal(QPoint()).x())
                confirm = b;
        QWidget* submit = named(state, "cashSubmit");
        if (!submit || !QTest::qWaitFor([confirm] { return confirm->isVisible(); }))
            return c;
        // The form's own button is moved to where the dialog's confirm stands. When the dialog
        // closes, the second click lands on it, and a reaction would open a new dialog, so the
        // dialog count must be 0 at the end.
        submit->setGeometry(
            QRect(submit->parentWidget()->mapFrom(submit->window(),
                                                  confirm->mapTo(confirm->window(), QPoint())),
                  confirm->size()));
        f.server->log().clear();
        c.target = confirm;
        c.applied = [this] {
            return count("/api/order/withdraw") == 1 && !f.toastText().isEmpty() &&
                   OverlayLayer::instance().dialogCount() == 0;
        };
        c.check = [this, state] {
            QCOMPARE(count("/api/order/withdraw"), size_t(1));
            QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
            // The refused amount must leave the form unfinished, so the page is still there for
            // the second click to hit.
            QVERIFY(!state->isDone());
        };
        return c;
    }
    if (name.contains(QLatin1String("retry"))) {
        const bool service = name.startsWith(QLatin1String("service"));
        const char* path = service ? "/api/message/feedback" : "/api/order/goodsList";
        // Set before the page is opened and good for one request: the first load fails and brings
        // up the error view, while the retry gets a real answer.
        f.server->faults().set(path, *Fault::parse("http502,times:1"));
        if (!logIn("lin_xiaoyu"))
            return c;
        BaseWidgetState* state =
            service ? static_cast<BaseWidgetState*>(open<MineServicePageState>(new MineServicePage))
                    : open<MineCentreState>(new MineVIPCenterPage);
        StatusStack* status = state ? state->statusStack() : nullptr;
        if (!status ||
            !QTest::qWaitFor([status] { return status->status() == StatusStack::Status::Error; },
                             20000))
            return c;
        // Replaces the failure with a delay of 1500 ms, so the retry is still unanswered when the
        // second click comes.
        f.server->faults().set(path, Fault::delay(1500));
        c.target = status->view(StatusStack::Status::Error);
        // The slow reply is still on its way at the second click.
        c.applied = [this, path] { return count(path) >= 1; };
        c.check = [this, path, status] {
            QTRY_VERIFY_WITH_TIMEOUT(!status->retrying(), 20000);
            // The failed first load and one retry make 2. A second retry from the double click
            // would make 3.
            QCOMPARE(count(path), size_t(2));
        };
        return c;
    }
    return c;
}

QTEST_MAIN(TestMineDoubleTaps)
#include "test_mine_double_taps.moc"
