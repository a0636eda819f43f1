// The login page against the stand-in: the field checks and filters, a login, a registration
// and what a page closed meanwhile still stores.
#include "mine/mine_login_page.h"
#include "mine/mine_page.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "store/util_eventbus.h"
#include "widgets/pill_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>

class TestMineLoginPage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    // Replaced on every openLogin call, so a test may open the page more than once.
    QPointer<SplitView> m_split;
    QStringList m_events;
    EventbusSubscription m_bus;
    // Whether the login page was already closed when each event arrived.
    QList<bool> m_closedAtEvent;
    // Becomes null by itself when the page is deleted, so it can be tested after a close without
    // touching freed memory.
    QPointer<MineLoginPage> m_page;

    /// A split view with the mine tab at the bottom of the pane and the login page above it.
    MineLoginPageState* openLogin(MinePage** tab = nullptr) {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        auto* mine = new MinePage(false);
        m_split->setSecondary(mine);
        // The mine tab must finish its own loading first, or its requests could still land in the
        // log that is cleared further down.
        if (!QTest::qWaitFor([mine] { return !mine->isLoading(); }, 20000))
            return nullptr;
        if (tab)
            *tab = mine;
        m_page = new MineLoginPage;
        m_split->push(m_page);
        // The state appears only some time after the push. The guarded pointer is tested first
        // because the page could be gone while the events are processed.
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        // From here the log holds only what follows the opening, so tests can compare the complete
        // list of paths and not just look for one.
        f.server->log().clear();
        return m_page ? static_cast<MineLoginPageState*>(m_page->state()) : nullptr;
    }
    // insert runs the field's validator, which setText would bypass, so the text meets the same
    // filter as typed input.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        field->insert(text);
    }
    // QVERIFY returns from this helper only: a missing button marks the test as failed, but the
    // calling test runs on.
    static void press(MineLoginPageState* state, const char* button) {
        auto* b = state->findChild<PillButton*>(QString::fromLatin1(button));
        QVERIFY(b);
        b->click();
    }
    // Reads the stored copy of the token, not the one in AppGlobal::userToken. No stored token
    // gives an empty string, so tests need just isEmpty.
    QString boxToken() const { return VexaToken::read(f.settings.get()).value_or(QString()); }

private slots:
    // When this check fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() {
        f.resetAll();
        m_events.clear();
        m_closedAtEvent.clear();
        // Subscribed after the reset and the clearing, so events fired by the reset are not
        // counted as the test's own.
        m_bus = UtilEventbus::instance().on(this, [this](const EventbusClass& e) {
            m_events << e.name();
            // Sampled while the event is delivered; read later, it could no longer tell whether
            // the close came before or after the event.
            m_closedAtEvent << m_page.isNull();
        });
    }
    void cleanup() {
        // Cancelled first, so nothing fired while the window is taken down reaches the lists.
        m_bus.cancel();
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // Too short an account or an empty password stop before any request; a filled form sends.
    void fieldChecks_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("sent");
        // Five characters are refused while the six of "abcdef" in the rows below pass, so six is
        // the shortest account accepted.
        QTest::newRow("5-character account")
            << "abcde"
            << "orvane123" << Utils::txt(QStringLiteral("qsrzh")) << false;
        QTest::newRow("empty account") << ""
                                       << "x" << Utils::txt(QStringLiteral("qsrzh")) << false;
        QTest::newRow("empty password") << "abcdef"
                                        << "" << Utils::txt(QStringLiteral("qsrmm")) << false;
        // Login sets no minimum length for the password: a single character goes out and is
        // refused by the server.
        QTest::newRow("one-character password is sent")
            << "abcdef"
            << "x" << QStringLiteral("账号或密码错误") << true;
    }
    void fieldChecks() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        QFETCH(bool, sent);
        // A row that is sent expects the login's path and toast, so only that button fits it. The
        // local checks are the same for both buttons, so the other rows try each.
        const QList<const char*> buttons =
            sent ? QList<const char*>{"loginButton"}
                 : QList<const char*>{"loginButton", "registerButton"};
        for (const char* button : buttons) {
            // Removes the toast of the previous round, which would otherwise satisfy the
            // comparison for the second button without that button doing anything.
            OverlayLayer::instance().closeAll();
            MineLoginPageState* state = openLogin();
            QVERIFY(state);
            type(state->accountField(), account);
            type(state->passwordField(), password);
            press(state, button);
            if (sent) {
                QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(), toast, 20000);
                QCOMPARE(f.apiPaths(), QStringList{QStringLiteral("/api/account/loginByPassword")});
            } else {
                // Compared without waiting: a local check shows its toast during the click itself,
                // whereas a refusal by the server has to be polled for.
                QCOMPARE(ShellTest::Fixture::toastText(), toast);
                // Gives a request sent by mistake time to reach the log before its absence is
                // checked.
                QTest::qWait(100);
                QVERIFY(f.apiPaths().isEmpty());
            }
            QVERIFY(boxToken().isEmpty());
            QVERIFY(m_page);
            f.clearWindow();
        }
    }

    // Both fields take ASCII letters and digits only, at most 20; the password is hidden.
    void fieldsFilter() {
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        for (QLineEdit* field : {state->accountField(), state->passwordField()}) {
            // The hyphen, underscore, space, é and 中 are dropped and a, b, c, d and 1 stay, giving
            // "abcd1". The last two dropped are letters too, but not ASCII ones.
            type(field, QStringLiteral("a-b_c d\u00e9中1"));
            QCOMPARE(field->text(), QStringLiteral("abcd1"));
            // 25 characters go in and the first 20 stay: text that is too long is cut, not refused
            // as a whole.
            type(field, QStringLiteral("abcdefghij0123456789KLMNO"));
            QCOMPARE(field->text(), QStringLiteral("abcdefghij0123456789"));
        }
        QCOMPARE(state->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(state->accountField()->echoMode(), QLineEdit::Normal);
    }

    // A login stores the token, reloads the user, closes the page and then fires "login" and
    // "rightBanner"; the mine tab below shows the user without asking again.
    void login() {
        MinePage* tab = nullptr;
        MineLoginPageState* state = openLogin(&tab);
        QVERIFY(state);
        type(state->accountField(), QStringLiteral("linxiaoyu"));
        type(state->passwordField(), QStringLiteral("orvane123"));
        press(state, "loginButton");
        // The events are the last step of a login, so once both are in, the requests, the token
        // and the user can be checked without further waiting.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 2, 20000);
        QCOMPARE(m_events, (QStringList{QStringLiteral("login"), QStringLiteral("rightBanner")}));
        QCOMPARE(m_closedAtEvent, (QList<bool>{true, true}));
        QCOMPARE(f.apiPaths(), (QStringList{QStringLiteral("/api/account/loginByPassword"),
                                            QStringLiteral("/api/user/userInfo")}));
        const QString token = boxToken();
        QVERIFY(!token.isEmpty());
        QCOMPARE(AppGlobal::userToken, token);
        // The stored name has an underscore that the typed account lacks, so it must come from the
        // server's reply and not from the form.
        QCOMPARE(BaseStore::instance().user()->username, QStringLiteral("lin_xiaoyu"));
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        // Polled because the tab may redraw after the events. The badge stands for a user and the
        // login link for a guest, so one must appear and the other be gone.
        QTRY_VERIFY(tab->findChild<QWidget*>(QStringLiteral("mineUnreadBadge")));
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("mineLoginLink")));
        // Counted again after the tab has redrawn: still two, so it took the user from the store.
        QCOMPARE(f.apiPaths().size(), 2);
        QCOMPARE(m_split->pageCount(), 1);
    }

    // A second tap, or Enter, while a login or registration is on its way sends nothing more;
    // after a refusal the form can be sent again.
    void oneRequestAtATime_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("login") << "loginButton"
                               << "/api/account/loginByPassword";
        QTest::newRow("registration") << "registerButton"
                                      << "/api/account/registerByPassword";
    }
    void oneRequestAtATime() {
        QFETCH(QString, button);
        QFETCH(QString, path);
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        type(state->accountField(), QStringLiteral("linxiaoyu"));
        // Too short a password for a new account, and not this account's: refused both ways.
        type(state->passwordField(), QStringLiteral("abc"));
        // The temporary byte array lives until the call ends, so the pointer stays valid
        // throughout press.
        press(state, button.toLatin1().constData());
        // Three more tries follow at once, without waiting for the first reply: both buttons and
        // the Enter key must all be held back.
        press(state, "loginButton");
        press(state, "registerButton");
        QTest::keyClick(state->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.apiPaths().size(), 1, 20000);
        // A surplus request could arrive later than the first, so the exact list is compared only
        // after a pause.
        QTest::qWait(200);
        QCOMPARE(f.apiPaths(), QStringList{path});
        // Refused: the form is the user's again.
        press(state, button.toLatin1().constData());
        // The count going from one to two shows that the refusal lifted the block.
        QTRY_COMPARE_WITH_TIMEOUT(f.apiPaths().size(), 2, 20000);
    }

    // A wrong password keeps the page, its texts and the guest.
    void refusedLogin() {
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        type(state->accountField(), QStringLiteral("linxiaoyu"));
        // Any password that is not empty passes the local check, so this one is refused by the
        // server.
        type(state->passwordField(), QStringLiteral("wrong1"));
        press(state, "loginButton");
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(), QStringLiteral("账号或密码错误"),
                                  20000);
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(boxToken().isEmpty());
        QVERIFY(m_page);
        QCOMPARE(state->accountField()->text(), QStringLiteral("linxiaoyu"));
        QVERIFY(m_events.isEmpty());
    }

    // A success reply without a token is a failure: nothing stored, no user request, no event.
    void successWithoutTokenFails_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toast");
        QTest::newRow("login") << "/api/account/loginByPassword"
                               << "loginButton" << Utils::txt(QStringLiteral("dlsb"));
        QTest::newRow("registration") << "/api/account/registerByPassword"
                                      << "registerButton" << Utils::txt(QStringLiteral("zcsb"));
    }
    void successWithoutTokenFails() {
        QFETCH(QString, path);
        QFETCH(QString, button);
        QFETCH(QString, toast);
        // Keeps the normal handler, because the server is started once and shared by all tests.
        const auto original = f.server->routes().find(path.toStdString());
        QVERIFY(original);
        f.server->routes().add(path.toStdString(), [](const RouteTable::Request&) {
            // The envelope reports success with HTTP 200 but its data is null, so there is no
            // token to take from it.
            return RouteTable::Reply{RouteTable::envelope(1, "登录成功", nullptr), 200};
        });
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        type(state->accountField(), QStringLiteral("linxiaoyu"));
        type(state->passwordField(), QStringLiteral("orvane123"));
        press(state, button.toLatin1().constData());
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(), toast, 20000);
        // Put back before the remaining checks, since a failing check leaves the test at once and
        // the changed route could stay for later tests.
        f.server->routes().add(path.toStdString(), *original);
        QTest::qWait(200);
        QVERIFY(boxToken().isEmpty());
        QVERIFY(AppGlobal::userToken.isEmpty());
        QCOMPARE(f.apiPaths(), QStringList{path});
        // A registration that succeeds opens a dialog, so its absence shows that the reply was not
        // taken as a success.
        QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
        QVERIFY(m_page);
        QVERIFY(m_events.isEmpty());
    }

    // A page closed while the user loads after a login fires nothing; the token stays stored.
    void closedDuringUserReload() {
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        // Holds the user reply back for 1500 ms, which leaves time to close the page between the
        // stored token and the loaded user.
        f.server->faults().set("/api/user/userInfo", Fault::delay(1500));
        type(state->accountField(), QStringLiteral("chenmo"));
        type(state->passwordField(), QStringLiteral("orvane123"));
        press(state, "loginButton");
        // A stored token means the login reply has been handled, so the close below falls into the
        // user's reload.
        QTRY_VERIFY_WITH_TIMEOUT(!boxToken().isEmpty(), 20000);
        m_split->close(m_page);
        QTRY_VERIFY(!m_page);
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests("/api/user/userInfo").size()), 1, 20000);
        // The store still takes the user of that reply.
        QTRY_COMPARE_WITH_TIMEOUT(BaseStore::instance().user()->username, QStringLiteral("chen_mo"),
                                  20000);
        QTest::qWait(200);
        QVERIFY(m_events.isEmpty());
        QCOMPARE(m_split->pageCount(), 1);
        QVERIFY(!boxToken().isEmpty());
    }

    // A registration: the token at once, the dialog, then on confirm the user, the clipboard
    // with the account and no password, the toast, and after it the close and the events.
    void registration() {
        MineLoginPageState* state = openLogin();
        QVERIFY(state);
        // A known text, so that the check made while the dialog is open can tell an untouched
        // clipboard from one already written.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        type(state->accountField(), QStringLiteral("newcomer01"));
        type(state->passwordField(), QStringLiteral("secret777"));
        press(state, "registerButton");
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().dialogCount(), 1, 20000);
        QVERIFY(!boxToken().isEmpty());
        // The token is stored but the user is not loaded yet: that waits for the confirm.
        QCOMPARE(BaseStore::instance().user()->username, QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(!dialog->cancelPill());
        QCOMPARE(dialog->confirmPill()->text(), Utils::txt(QStringLiteral("fzzhqbc")));
        // The tap needs a visible button, and the dialog may not be shown the moment it is
        // counted.
        QTRY_VERIFY(dialog->confirmPill()->isVisible());
        ShellTest::tap(dialog->confirmPill());
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(),
                                  Utils::txt(QStringLiteral("zccgdl")), 20000);
        const UserModel user = *BaseStore::instance().user();
        QCOMPARE(user.username, QStringLiteral("newcomer01"));
        const QString copied = QGuiApplication::clipboard()->text();
        // The expected text uses the share address of the user just loaded, so the copy can only
        // be made after the user reply.
        QCOMPARE(copied, QStringLiteral("回家地址：") + user.share->share_url +
                             QStringLiteral(" 帐号：newcomer01"));
        QVERIFY(!copied.contains(QStringLiteral("secret777")));
        // These two checks must come straight after the toast: the page is still open and silent
        // then, and closes a little later.
        QVERIFY(m_events.isEmpty());
        QVERIFY(m_page);
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 2, 20000);
        QCOMPARE(m_events, (QStringList{QStringLiteral("login"), QStringLiteral("rightBanner")}));
        QCOMPARE(m_closedAtEvent, (QList<bool>{true, true}));
        // The token from the registration is enough: no login request follows it, and the user is
        // asked for once.
        QCOMPARE(f.apiPaths(), (QStringList{QStringLiteral("/api/account/registerByPassword"),
                                            QStringLiteral("/api/user/userInfo")}));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well.
QTEST_MAIN(TestMineLoginPage)
#include "test_mine_login_page.moc"
