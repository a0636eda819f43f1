// The settings page against the stand-in: the version check, the rows, the avatar change and
// the logout.
#include "api/home_api.h"
#include "images/netimage_tool.h"
#include "inputs/file_picker.h"
#include "mine/mine_page.h"
#include "mine/mine_set_page.h"
#include "mine_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "store/util_eventbus.h"
#include "widgets/elided_label.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

// Opens a real settings page on a split view, with a mine tab beside it, and checks what it shows,
// what it asks of the local server and what it leaves in the shared stores. Before each test the
// fixture is reset, a bus listener attached and the configuration loaded. A test logs in first if
// it needs a user, then calls openSettings(), then works widgets found by object name. That order
// matters, because openSettings() empties the server log, so later request checks leave out the
// login. Results that arrive through the event loop are polled for.
Q_DECLARE_METATYPE(MineSetPageState::VersionOutcome)

class TestMineSetPage : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;
    // Becomes null by itself when the page is destroyed, which is how the bus listener can tell
    // whether the page was already gone.
    QPointer<MineSetPage> m_page;
    MinePage* m_tab = nullptr;
    QStringList m_events;
    // Runs parallel to m_events: entry i says whether the page was gone when event i arrived.
    QList<bool> m_closedAtEvent;
    EventbusSubscription m_bus;
    std::unique_ptr<QTemporaryDir> m_files;
    // What the replaced picker hands over. Empty means that nothing was picked, so a test sets it
    // before tapping the avatar row.
    std::optional<PickedFile> m_pick;

    // Returns null when the tab or the page is not ready in time, so callers verify the result
    // before using it.
    MineSetPageState* openSettings() {
        m_split = new SplitView;
        f.show(m_split);
        m_split->setMainPage(new QWidget);
        m_tab = new MinePage(false);
        m_split->setSecondary(m_tab);
        // The tab has to finish loading before the log is cleared below, or its own requests could
        // be counted as the page's.
        if (!QTest::qWaitFor([this] { return !m_tab->isLoading(); }, 20000))
            return nullptr;
        m_page = new MineSetPage;
        m_split->push(m_page);
        // The state may appear only after the push, and the page pointer is checked on every round
        // because the page could go away meanwhile.
        if (!QTest::qWaitFor([this] { return m_page && m_page->state() != nullptr; }, 5000))
            return nullptr;
        f.server->log().clear();
        return m_page ? static_cast<MineSetPageState*>(m_page->state()) : nullptr;
    }
    // Reads the stored token, not the copy in AppGlobal. A missing token and an empty one both
    // come back as an empty string.
    QString boxToken() const { return VexaToken::read(f.settings.get()).value_or(QString()); }
    // Writes a file of exactly the given size. The content is filler and no real picture, so the
    // avatar tests depend on the size alone.
    PickedFile fileOf(qint64 bytes) {
        const QString path = m_files->filePath(QStringLiteral("avatar_%1.png").arg(bytes));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(bytes, 'p'));
        return {QStringLiteral("avatar.png"), path};
    }

private slots:
    void initTestCase() {
        QVERIFY(f.start(1));
        m_files = std::make_unique<QTemporaryDir>();
        FilePicker::setPicker([this](QWidget*, FilePicker::Kind, const FilePicker::Done& done) {
            // The zero timer answers only after the page's call has returned, as a real dialog
            // would. The pick is copied when the picker opens, so changing m_pick later has no
            // effect on that answer.
            QTimer::singleShot(0, [done, file = m_pick] { done(file); });
        });
    }
    void init() {
        f.resetAll();
        m_pick.reset();
        m_events.clear();
        m_closedAtEvent.clear();
        m_bus = UtilEventbus::instance().on(this, [this](const EventbusClass& e) {
            m_events << e.name();
            m_closedAtEvent << m_page.isNull();
        });
        // The configuration names the upload server and the image base.
        bool configured = false;
        // The request is asynchronous. If the callback has not run after 20 seconds, init() fails
        // and Qt Test does not run the test function.
        reqConfig(this, [&](auto) { configured = true; });
        QTRY_VERIFY_WITH_TIMEOUT(configured, 20000);
    }
    void cleanup() {
        // Cancelled before the window is torn down, so that closing the page can add no events to
        // the lists.
        m_bus.cancel();
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() {
        // The picker's callback captures this object, so it is taken out before the object goes.
        FilePicker::setPicker({});
        f.stop();
    }

    // The expected outcomes fit a comparison of the numbers left when the dots are dropped: 1.4.1
    // gives 141, which is over 140, while 1.3.9 gives 139, which is under it.
    void versions_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("program");
        QTest::addColumn<MineSetPageState::VersionOutcome>("outcome");
        using O = MineSetPageState::VersionOutcome;
        QTest::newRow("newer server") << "1.4.1"
                                      << "1.4.0" << O::Update;
        QTest::newRow("equal") << "1.4.0"
                               << "1.4.0" << O::Latest;
        // Without dots both sides are 100, hence equal. A comparison part by part would set 100
        // against 1 and report an update.
        QTest::newRow("no notice read as 100") << "100"
                                               << "1.0.0" << O::Latest;
        // 1100 is over 199. A comparison as text would get this wrong, since "1.10.0" sorts before
        // "1.9.9".
        QTest::newRow("plain numbers: 1.10.0 over 1.9.9") << "1.10.0"
                                                          << "1.9.9" << O::Update;
        QTest::newRow("older server") << "1.3.9"
                                      << "1.4.0" << O::Latest;
        QTest::newRow("empty server version") << ""
                                              << "1.4.0" << O::Nothing;
        // One letter spoils the whole version; the digits before it are not used.
        QTest::newRow("letters") << "1.4.1b"
                                 << "1.4.0" << O::Nothing;
        // An ordinary integer parse would accept the sign and call the server older, so this row
        // demands Nothing and not Latest.
        QTest::newRow("sign") << "-141"
                              << "1.4.0" << O::Nothing;
    }
    void versions() {
        QFETCH(QString, server);
        QFETCH(QString, program);
        QFETCH(MineSetPageState::VersionOutcome, outcome);
        QCOMPARE(MineSetPageState::compareVersions(server, program), outcome);
    }

    // The version row shows the update dialog or the up-to-date toast.
    void versionRow() {
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        QCOMPARE(state->findChild<ElidedLabel*>(QStringLiteral("setVersionValue"))->text(),
                 QStringLiteral("1.4.0"));
        // A configuration without a notice counts as "100" here, which is below 140 and so leads
        // to the toast. The test thus holds whichever version the server announces.
        const QString server = BaseStore::instance().config()->versionMsg
                                   ? BaseStore::instance().config()->versionMsg->version
                                   : QStringLiteral("100");
        state->checkVersion();
        if (MineSetPageState::compareVersions(server, QStringLiteral("1.4.0")) ==
            MineSetPageState::VersionOutcome::Update)
            QVERIFY(m_split->window()->findChild<AlertOverlay*>());
        else
            QCOMPARE(ShellTest::Fixture::toastText(), QStringLiteral("您当前已是最新版本"));
    }

    // The logout button shows only while a token is stored, whatever user is loaded.
    void logoutButtonFollowsTheToken() {
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        auto* logout = state->findChild<PillButton*>(QStringLiteral("setLogout"));
        QVERIFY(logout);
        QVERIFY(!logout->isVisible());
        // The first window goes before the second is built, and openSettings() then points the
        // members at the new widgets.
        f.clearWindow();
        UserModel loaded;
        loaded.username = QStringLiteral("someone");
        BaseStore::instance().setUser(loaded);
        QVERIFY(!f.logIn("zhao_ran").isEmpty());
        state = openSettings();
        QVERIFY(state);
        QTRY_VERIFY(state->findChild<PillButton*>(QStringLiteral("setLogout"))->isVisible());
    }

    // The e-mail row: a guest meets the gate, a user without an address goes straight to the
    // editor, a user with one is asked first.
    void emailRow_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("dialogText");
        QTest::newRow("guest") << QString() << true << Utils::txt(QStringLiteral("zcyhcz"));
        // The text stays empty because the test returns before comparing it when no dialog is
        // expected.
        QTest::newRow("no e-mail") << QStringLiteral("zhao_ran") << false << QString();
        QTest::newRow("with e-mail")
            << QStringLiteral("lin_xiaoyu") << true << Utils::txt(QStringLiteral("nybdgh"));
    }
    void emailRow() {
        QFETCH(QString, username);
        QFETCH(bool, dialog);
        QFETCH(QString, dialogText);
        if (!username.isEmpty())
            QVERIFY(!f.logIn(username.toStdString()).isEmpty());
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setEmail")));
        const QString editor =
            QStringLiteral("/mineupdatepage/email/") + Utils::txt(QStringLiteral("yxmail"));
        // Counted right after the tap without polling, so the row has to open its dialog or route
        // within the click itself.
        QCOMPARE(OverlayLayer::instance().dialogCount(), dialog ? 1 : 0);
        if (!dialog) {
            QCOMPARE(f.routes, QStringList{editor});
            return;
        }
        DialogOverlay* box = OverlayLayer::instance().topDialog();
        auto* label = box->content()->findChild<QLabel*>();
        // findChild() searches descendants and not the object itself, so the cast covers a dialog
        // whose content is the label.
        QCOMPARE(label ? label->text() : qobject_cast<QLabel*>(box->content())->text(), dialogText);
        // While the dialog is open nothing may have been routed; only confirming it leads on.
        QVERIFY(f.routes.isEmpty());
        box->confirm();
        QCOMPARE(f.routes,
                 QStringList{username.isEmpty() ? QStringLiteral("/mineloginpage") : editor});
    }

    // A picture up to 1000 KiB is uploaded and becomes the avatar; a larger one is refused.
    void avatar_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("uploaded");
        // 1000 times 1024 is 1,024,000, so the limit itself is still accepted and the next row is
        // one byte over.
        QTest::newRow("1,024,000 bytes") << qint64(1024000) << true;
        QTest::newRow("1,024,001 bytes") << qint64(1024001) << false;
    }
    void avatar() {
        QFETCH(qint64, bytes);
        QFETCH(bool, uploaded);
        QVERIFY(!f.logIn("zhao_ran").isEmpty());
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        const QString before = BaseStore::instance().user()->thumb;
        m_pick = fileOf(bytes);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setAvatar")));
        if (!uploaded) {
            QTRY_COMPARE(ShellTest::Fixture::toastText(), Utils::txt(QStringLiteral("qxzbkbp")));
            // An absence cannot be polled for, so a short wait gives a wrongly started upload time
            // to reach the log.
            QTest::qWait(200);
            QVERIFY(f.requests("/upload/image").empty());
            QCOMPARE(BaseStore::instance().user()->thumb, before);
            return;
        }
        // The stored avatar changes at the end of the chain, so once it differs the upload and the
        // profile update can be looked up in the log.
        QTRY_VERIFY_WITH_TIMEOUT(BaseStore::instance().user()->thumb != before, 30000);
        const auto updates = f.requests("/api/user/updateUserInfo");
        QCOMPARE(int(updates.size()), 1);
        const QString path = NetTest::q(updates[0]["params"]["thumb"].get<std::string>());
        QVERIFY(!path.isEmpty());
        // The server is sent the bare path, while the stored user holds it with the image base in
        // front.
        QCOMPARE(BaseStore::instance().user()->thumb, AppGlobal::imgBase + path);
        QCOMPARE(NetTest::q(updates[0]["params"]["nickname"].get<std::string>()), QString());
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
        auto* picture = state->findChild<NetImageTool*>(QStringLiteral("setAvatarPicture"));
        QTRY_COMPARE(picture->url(), AppGlobal::imgBase + path);
    }

    // A failed upload ends with the overlay closed and a toast; the avatar stays.
    void avatarUploadFails() {
        QVERIFY(!f.logIn("zhao_ran").isEmpty());
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        const QString before = BaseStore::instance().user()->thumb;
        AppGlobal::imgUploadUrl = NetTest::q(f.server->filesUrl()) + QStringLiteral("/no/such");
        // Far below the size limit, so the toast cannot come from the size check.
        m_pick = fileOf(1000);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setAvatar")));
        QTRY_VERIFY_WITH_TIMEOUT(!ShellTest::Fixture::toastText().isEmpty(), 20000);
        QTRY_COMPARE(OverlayLayer::instance().loadingCount(), 0);
        QCOMPARE(BaseStore::instance().user()->thumb, before);
        QVERIFY(f.requests("/api/user/updateUserInfo").empty());
    }

    // The logout: the token goes, the guest is asked for, the page closes, then "logout" and
    // "rightBanner"; the mine tab shows the guest.
    void logout() {
        QVERIFY(!f.logIn("lin_xiaoyu").isEmpty());
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        QCOMPARE(BaseStore::instance().user()->username, QStringLiteral("lin_xiaoyu"));
        auto* button = state->findChild<PillButton*>(QStringLiteral("setLogout"));
        QVERIFY(button->isVisible());
        button->click();
        // The second event ends the sequence, so the checks below can look at the finished state
        // without waiting again.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 2, 20000);
        QCOMPARE(m_events, (QStringList{QStringLiteral("logout"), QStringLiteral("rightBanner")}));
        QCOMPARE(m_closedAtEvent, (QList<bool>{true, true}));
        QCOMPARE(f.apiPaths(), (QStringList{QStringLiteral("/api/user/clear_cached"),
                                            QStringLiteral("/api/user/userInfo")}));
        QVERIFY(boxToken().isEmpty());
        // boxToken() cannot tell a removed key from an empty value, so the key itself is checked
        // too.
        QVERIFY(!f.settings->contains(QString::fromLatin1(BoxKeys::token.name)));
        QVERIFY(AppGlobal::userToken.isEmpty());
        QCOMPARE(BaseStore::instance().user()->username, QString());
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
        QTRY_VERIFY(m_tab->findChild<QWidget*>(QStringLiteral("mineLoginLink")));
    }

    // Clearing the cache empties the picture box and keeps the login.
    void clearCache() {
        QVERIFY(!f.logIn("zhao_ran").isEmpty());
        f.images->putBytes(QStringLiteral("k1"), QByteArray("picture"));
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setCache")));
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(),
                                  Utils::txt(QStringLiteral("qhcg")), 20000);
        QVERIFY(!f.images->contains(QStringLiteral("k1")));
        QVERIFY(!boxToken().isEmpty());
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    }

    // A box that cannot be emptied (another connection holds it) is told as a failure, and
    // its pictures stay.
    void clearCacheThatFails() {
        // Stored before the lock is taken, since the other connection would block this write as
        // well.
        f.images->putBytes(QStringLiteral("k1"), QByteArray("picture"));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.images->path().toUtf8().constData(), &other), SQLITE_OK);
        // Holds the database until the rollback below, so the page's attempt to empty it cannot
        // get the lock it needs.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setCache")));
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(),
                                  Utils::txt(QStringLiteral("qchcsb")), 20000);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(f.images->contains(QStringLiteral("k1")));
    }

    // Without a version notice the page answers as for a current version, whatever the
    // program's own number.
    void versionRowWithoutNotice() {
        // The configuration and the program info are global and outlive this test, so copies are
        // kept and put back at the end.
        const std::optional<ConfigModel> kept = BaseStore::instance().config();
        ConfigModel config = kept.value_or(ConfigModel());
        config.versionMsg.reset();
        BaseStore::instance().setConfig(config);
        AppInfo info = AppGlobal::appinfo;
        const AppInfo keptInfo = info;
        for (auto& [key, value] : info) {
            if (key == QLatin1String("version"))
                value = QStringLiteral("0.9.9");
        }
        AppGlobal::appinfo = info;
        MineSetPageState* state = openSettings();
        QVERIFY(state);
        MineTest::tap(state->findChild<QWidget*>(QStringLiteral("setVersion")));
        QTRY_COMPARE(ShellTest::Fixture::toastText(), QStringLiteral("您当前已是最新版本"));
        QVERIFY(!m_split->window()->findChild<AlertOverlay*>());
        AppGlobal::appinfo = keptInfo;
        if (kept)
            BaseStore::instance().setConfig(*kept);
    }
};

// Supplies a main() that creates the application object widgets need and runs the private slots as
// tests. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestMineSetPage)
#include "test_mine_set_page.moc"
