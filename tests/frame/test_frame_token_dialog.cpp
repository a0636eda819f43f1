#include "net/http_client.h"
#include "net/network_http.h"
#include "net_test_support.h"
#include "overlays/dialog_overlay.h"
#include "overlays/dialogs.h"
#include "overlays/overlay_layer.h"
#include "shell/app_startup.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/style_theme.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QTest>

using namespace NetTest;

class TestFrameTokenDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tokenInvalidReplyShowsTheDialog();

private:
    std::unique_ptr<StandinServer> m_server;
    // Declared before the box and so destroyed after it, since members go in reverse order: the
    // directory must outlast the box opened in it.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_host;
};

void TestFrameTokenDialog::initTestCase() {
    QVERIFY(Utils::loadJSON());
    StandinServer::Options options;
    options.lines = 1;
    m_server = startServer(options);
    QVERIFY(m_server);
    m_box = openSettingsBox(m_dir);
    QVERIFY(m_box);
    AppGlobal::currentLine = q(m_server->lineUrl(0));
    m_host = std::make_unique<QWidget>();
    m_host->resize(1138, 761);
    OverlayLayer::instance().install(m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// The order matters: dialogs close while their host lives, the global box pointer is cleared while
// m_box still exists, and the client's connections get 50 ms of event loop to close before the
// server is destroyed.
void TestFrameTokenDialog::cleanupTestCase() {
    OverlayLayer::instance().closeAll();
    AppGlobal::settingsBox = nullptr;
    NetworkHttp::_apiDio().closeConnections();
    QTest::qWait(50);
    m_server.reset();
}

void TestFrameTokenDialog::tokenInvalidReplyShowsTheDialog() {
    NetworkHttp::setTokenInvalidDialog(Utils::showTokenInvalidDialog);
    // A stored token is needed first, or the later check that logging out removes it would prove
    // nothing.
    QVERIFY(VexaToken::write(m_box.get(), QStringLiteral("expired")));
    AppGlobal::appContext = m_host.get();
    m_server->faults().set("/api/user/userInfo", Fault::of(Fault::Kind::TokenInvalid));
    bool replied = false;
    NetworkHttp::post(QStringLiteral("/api/user/userInfo"), Json(), m_host.get(),
                      [&](std::optional<Json>) { replied = true; });
    QTRY_VERIFY_WITH_TIMEOUT(replied, 10000);

    // Read without waiting: the dialog must already be open by the time the request's callback has
    // run.
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->cancelPill());
    QCOMPARE(dialog->confirmPill()->text(), QStringLiteral("确定"));
    auto* text = qobject_cast<QLabel*>(dialog->content());
    QVERIFY(text);
    QCOMPARE(text->text(), Utils::txt(QStringLiteral("dlsx")));
    QCOMPARE(text->font().pixelSize(), 13);
    QCOMPARE(text->palette().color(QPalette::WindowText),
             QColor::fromRgba(StyleTheme::gray153Color));

    // The confirm logs out: the token goes and "logout" is fired.
    m_server->faults().clearAll();
    bool loggedOut = false;
    auto subscription = UtilEventbus::instance().on(m_host.get(), [&](const EventbusClass& event) {
        if (event.name() == QStringLiteral("logout"))
            loggedOut = true;
    });
    // The listener above is in place before the click, so an event fired during the click is
    // caught too. The dialog and the token must be gone as soon as the click returns, while the
    // event is given up to ten seconds.
    QTest::mouseClick(dialog->confirmPill(), Qt::LeftButton);
    QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
    QCOMPARE(AppGlobal::userToken, QString());
    QVERIFY(!m_box->contains(QStringLiteral("vexa_token")));
    QTRY_VERIFY_WITH_TIMEOUT(loggedOut, 10000);
}

QTEST_MAIN(TestFrameTokenDialog)
#include "test_frame_token_dialog.moc"
