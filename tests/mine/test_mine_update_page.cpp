// The profile field editor against the stand-in: the filters of each mode, the e-mail code and
// its countdown, and what each submit changes.
#include "api/user_api.h"
#include "core/demo_content.h"
#include "mine/mine_update_page.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

// Drives the editor page inside a split view, typing into its line edits and pressing its buttons,
// then compares what the page state reports with the requests the server recorded. One server runs
// for the whole class, and the fixture is reset before each case. A case that needs a user logs in
// first, then opens the editor in one mode. Replies arrive later through the event loop, so their
// results are waited for, while local refusals are checked straight after the call.
class TestMineUpdatePage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;
    // Becomes null when the page is deleted, which is how the cases tell a closed page from one
    // that stays.
    QPointer<MineUpdatePage> m_page;

    // Gives null when the page has no state within 5 s, so callers verify the result before using
    // it. The two plain widgets fill the main and secondary places before the editor is pushed.
    MineUpdatePageState* openEditor(const QString& mode, const QString& title) {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        m_split->setSecondary(new QWidget);
        m_page = new MineUpdatePage(mode, title);
        m_split->push(m_page);
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        return m_page ? static_cast<MineUpdatePageState*>(m_page->state()) : nullptr;
    }
    // The text goes in as one insertion after the field was emptied, not key by key, so a full
    // code passes through no shorter lengths on its way.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        field->insert(text);
    }
    // Needs an open page, since the button is found by its object name. The click is handled
    // before this returns, but a request it starts is not yet answered.
    void confirm(MineUpdatePageState* state) {
        state->findChild<PillButton*>(QStringLiteral("updateConfirm"))->click();
    }
    // Call this before openEditor(). The callback ignores its argument, so the flag says only that
    // the answer came, and the wait keeps the captured local alive until then.
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    /// The last code the stand-in "mailed" to `address`.
    QString mailedCode(const QString& address) {
        // The server is running while the list is read, so its mutex is held for the whole walk.
        std::lock_guard lock(f.server->content()->mutex);
        QString code;
        // There is no break, so a later mail to the same address replaces an earlier code. With no
        // mail the result is empty, which the length check in bindEmail() catches.
        for (const Json& mail : f.server->content()->mails)
            if (mail.value("to", std::string()) == address.toStdString())
                code = QString::fromStdString(mail.value("code", std::string()));
        return code;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    // Qt Test calls init() and cleanup() around each data row too, so rows do not inherit one
    // another's requests or windows.
    void init() { f.resetAll(); }
    // The overlay layer is a singleton that outlives the window. A dialog left in it would upset
    // the next case's dialog count.
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    void titles_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("nickname") << "nickname" << Utils::txt(QStringLiteral("xgnichen"));
        QTest::newRow("email") << "email" << Utils::txt(QStringLiteral("bdyx"));
        QTest::newRow("invite") << "invite" << QStringLiteral("邀请码");
    }
    // The same title is passed in each row: nickname and email show a heading of their own
    // instead, while invite shows the one passed.
    void titles() {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        MineUpdatePageState* state = openEditor(mode, QStringLiteral("邀请码"));
        QVERIFY(state);
        QCOMPARE(state->title(), title);
        // The placeholder uses the passed title even in the modes that replace the heading.
        QCOMPARE(state->mainField()->placeholderText(),
                 Utils::txt(QStringLiteral("qsr")) + QStringLiteral("邀请码"));
        QCOMPARE(bool(state->codeField()), mode == QLatin1String("email"));
    }

    void filters_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Twelve characters are typed and ten kept: 2 ideographs, 3 letters and 5 of the 7 digits.
        // An ideograph counts as one.
        QTest::newRow("nickname: eleventh character") << "nickname"
                                                      << "小鱼abc1234567"
                                                      << "小鱼abc12345";
        QTest::newRow("nickname: blank dropped") << "nickname"
                                                 << "小 鱼"
                                                 << "小鱼";
        // Marks are dropped before the length is cut: without them 12 characters remain and the
        // first 10 stay. Cutting first would leave only the 8 of AB12cd34.
        QTest::newRow("code: 10 letters and digits") << "code"
                                                     << "AB12-cd34_EF56"
                                                     << "AB12cd34EF";
        QTest::newRow("invite: ideographs kept") << "invite"
                                                 << "邀请OV1001"
                                                 << "邀请OV1001";
        QTest::newRow("email: allowed marks") << "email"
                                              << "a_b+c@d-e.com 中"
                                              << "a_b+c@d-e.com";
        QTest::newRow("email: 30 at most")
            << "email" << QString(35, QLatin1Char('a')) << QString(30, QLatin1Char('a'));
    }
    void filters() {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        MineUpdatePageState* state = openEditor(mode, QStringLiteral("值"));
        QVERIFY(state);
        type(state->mainField(), typed);
        QCOMPARE(state->mainField()->text(), kept);
        // Only the email mode has a code field. Its limit of six also applies after filtering:
        // 12a-b34567 becomes 12ab34567, then 12ab34.
        if (state->codeField()) {
            type(state->codeField(), QStringLiteral("12a-b34567"));
            QCOMPARE(state->codeField()->text(), QStringLiteral("12ab34"));
        }
    }

    void emailStart_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "lin.xy@orvane.net" << true;
        // The field's filter lets an underscore be typed, but this check refuses it before the @.
        QTest::newRow("underscore before @") << "lin_xy@orvane.net" << false;
        QTest::newRow("no dot after the host") << "lin@orvane" << false;
        QTest::newRow("starts with @") << "@orvane.net" << false;
        QTest::newRow("hyphen and more after the end") << "lin@orvane.net-cn" << true;
    }
    void emailStart() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(MineUpdatePageState::emailLooksValid(email), valid);
    }

    // An invalid address is refused on every tap, also while the countdown runs.
    void sendCodeRefusesBadAddress() {
        MineUpdatePageState* state = openEditor(QStringLiteral("email"), QStringLiteral("邮箱"));
        QVERIFY(state);
        // The field keeps this text whole, so the refusal comes from the address check in
        // sendCode() and not from the filter.
        type(state->mainField(), QStringLiteral("bad_mail@x.com"));
        state->sendCode();
        QCOMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("qsrzqyx")));
        // Gives a request sent by mistake time to reach the server before its absence is checked.
        QTest::qWait(100);
        QVERIFY(f.requests("/api/account/sendEmailCode").empty());
        // 60 is the value at rest; bindEmail() takes anything lower as a running countdown.
        QCOMPARE(state->countdown(), 60);
    }

    // Binding an address: the code sent, the countdown, one check for six characters, the
    // marks, and the binding (or the change for a user who has one).
    void bindEmail_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("path");
        QTest::newRow("first binding") << "zhao_ran"
                                       << "/api/account/bindEmail";
        QTest::newRow("change") << "lin_xiaoyu"
                                << "/api/account/changeEmail";
    }
    void bindEmail() {
        QFETCH(QString, username);
        QFETCH(QString, path);
        loadUser(username.toLatin1().constData());
        MineUpdatePageState* state = openEditor(QStringLiteral("email"), QStringLiteral("邮箱"));
        QVERIFY(state);
        const QString address =
            QStringLiteral("new.%1@orvane.net").arg(username.section(QLatin1Char('_'), 0, 0));
        type(state->mainField(), address);
        QCOMPARE(state->sendCodeText(), Utils::txt(QStringLiteral("hqyzm")));
        state->sendCode();
        // The code arrives by mail (the stand-in keeps it); the page shows no message of the
        // reply, only the countdown.
        QTRY_VERIFY_WITH_TIMEOUT(state->countdown() < 60, 20000);
        QCOMPARE(ShellTest::Fixture::toastText(), QString());
        // Read only after the countdown has started, which is taken as the sign that the server
        // handled the request.
        const QString code = mailedCode(address);
        QCOMPARE(code.size(), 6);
        QVERIFY(state->sendCodeText().endsWith(Utils::txt(QStringLiteral("mhcf"))));
        // While counting down a tap sends nothing.
        state->sendCode();
        QTest::qWait(100);
        QCOMPARE(int(f.requests("/api/account/sendEmailCode").size()), 1);

        // The codes checked for this address: an earlier test's check of its own address may
        // still be on its way to the stand-in.
        const auto checks = [this, &address] {
            QStringList codes;
            for (const Json& e : f.requests("/api/account/validateEmailCode")) {
                const Json p = e.value("params", Json::object());
                // The request carries the address in its username parameter.
                if (p.value("username", Json()) == Json(address.toStdString()))
                    codes << QString::fromStdString(p.value("code", Json()).dump());
            }
            return codes;
        };

        // A wrong code of six characters shows the red mark and the submit does nothing.
        type(state->codeField(), QStringLiteral("00000"));
        QTest::qWait(100);
        QVERIFY(!state->markShown());
        QCOMPARE(checks(), QStringList());
        // Both candidates begin with the five zeros already typed, so adding the last character
        // completes either one. The second is used only if the mailed code happens to be 000000.
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
        state->codeField()->insert(wrong.right(1));
        QVERIFY(state->markShown());
        QTRY_COMPARE_WITH_TIMEOUT(checks().size(), qsizetype(1), 20000);
        // The server has recorded the check, but its reply may still be on the way; codeValid() is
        // read after that reply has had time to arrive.
        QTest::qWait(200);
        QVERIFY(!state->codeValid());
        confirm(state);
        QTest::qWait(100);
        QVERIFY(f.requests(path.toStdString().c_str()).empty());

        type(state->codeField(), code);
        QTRY_VERIFY_WITH_TIMEOUT(state->codeValid(), 20000);
        // Clearing and typing counted one check per six-character code.
        QCOMPARE(checks().size(), qsizetype(2));
        confirm(state);
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().dialogCount(), 1, 20000);
        QCOMPARE(int(f.requests(path.toStdString().c_str()).size()), 1);
        // The store already holds the new address while the dialog is open, before the user
        // confirms it.
        QCOMPARE(BaseStore::instance().user()->email, address);
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(!dialog->cancelPill());
        // The page stays under the dialog and closes only once the dialog is confirmed.
        QVERIFY(m_page);
        dialog->confirm();
        QTRY_VERIFY(!m_page);
    }

    // The nickname: saved in the store, the toast, and the page closes.
    void nickname() {
        loadUser("zhao_ran");
        MineUpdatePageState* state = openEditor(QStringLiteral("nickname"), QStringLiteral("昵称"));
        QVERIFY(state);
        // Confirming before anything is typed gives only a toast. The single request counted at
        // the end shows that this first press sent nothing.
        confirm(state);
        QCOMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("qtxnrong")));
        type(state->mainField(), QStringLiteral("新名字abc"));
        confirm(state);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page, 20000);
        QCOMPARE(BaseStore::instance().user()->nickname, QStringLiteral("新名字abc"));
        QCOMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("cg")));
        const auto sent = f.requests("/api/user/updateUserInfo");
        // This must come before the indexing below: a failed comparison leaves the case, so
        // sent[0] is read only when it exists.
        QCOMPARE(int(sent.size()), 1);
        // A nickname change still sends the other two profile fields, as empty strings.
        QCOMPARE(sent[0]["params"]["thumb"], Json(""));
        QCOMPARE(sent[0]["params"]["intro"], Json(""));
    }

    // An invitation code and a redeem code: the reply's message, the page stays.
    void codesStay_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("invite") << "invite"
                                << "/api/user/invitation";
        QTest::newRow("redeem") << "code"
                                << "/api/home/exchange";
    }
    void codesStay() {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        loadUser("zhao_ran");
        MineUpdatePageState* state = openEditor(mode, QStringLiteral("码"));
        QVERIFY(state);
        // Eight letters and digits pass the filters of both modes unchanged, so the code reaches
        // the server as typed.
        type(state->mainField(), QStringLiteral("NOSUCH01"));
        confirm(state);
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests(path.toStdString().c_str()).size()), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!ShellTest::Fixture::toastText().isEmpty(), 20000);
        // The loading cover has to be gone before the page is checked, so that the page is judged
        // after the reply was dealt with.
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
        QVERIFY(m_page);
    }
};

QTEST_MAIN(TestMineUpdatePage)
#include "test_mine_update_page.moc"
