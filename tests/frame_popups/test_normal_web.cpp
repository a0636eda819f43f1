#include "net_test_support.h"
#include "program_wiring.h"
#include "routing/go_split_routers.h"
#include "routing/split_view.h"
#include "web/normal_web.h"
#include "web/normal_web_state.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

using namespace NetTest;

namespace {

// Pages of the stand-in whose titles hold quotes; the first links to the second.
constexpr const char* kFirst =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>他说 \"你好\" 两次</title>"
    "</head><body><a id=\"next\" href=\"/web/second.html?x=1\">next</a></body></html>";
constexpr const char* kSecond = "<!DOCTYPE html><html><head><title>\"Second\" page</title>"
                                "</head><body>second</body></html>";
constexpr const char* kUntitled = "<!DOCTYPE html><html><head></head><body>none</body></html>";

} // namespace

class TestNormalWeb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void standinPageTitlesThePage();
    void untrustedCertificateIsNotLoaded();
    void titleWithoutQuotesFollowsEachLoad();
    void documentWithoutTitleGivesEmptyTitle();
    void onlyWebAddressesAreLoaded_data();
    void onlyWebAddressesAreLoaded();

private:
    NormalWebState* open(const QString& address);

    QTemporaryDir m_home;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<QWidget> m_window;
    SplitView* m_split = nullptr;
};

void TestNormalWeb::initTestCase() {
    StandinServer::Options options;
    options.lines = 1;
    m_server = startServer(options);
    QVERIFY(m_server);

    // The web engine verifies certificates against the user's NSS store: the stand-in's CA is
    // added to a fresh one, in a home of this test only, before the engine starts.
    QVERIFY(m_home.isValid());
    const QString nssDir = m_home.filePath(QStringLiteral(".pki/nssdb"));
    QVERIFY(QDir().mkpath(nssDir));
    const QString db = QStringLiteral("sql:") + nssDir;
    QCOMPARE(QProcess::execute(QStringLiteral(NSS_CERTUTIL), {"-N", "-d", db, "--empty-password"}),
             0);
    QCOMPARE(
        QProcess::execute(QStringLiteral(NSS_CERTUTIL), {"-A", "-d", db, "-n", "orvane-standin",
                                                         "-t", "C,,", "-i", q(m_server->caFile())}),
        0);
    qputenv("HOME", m_home.path().toUtf8());

    const std::string html = "text/html; charset=utf-8";
    m_server->putFile("/web/first.html", kFirst, html);
    m_server->putFile("/web/second.html", kSecond, html);
    m_server->putFile("/web/untitled.html", kUntitled, html);
    wireProgram();
}

void TestNormalWeb::init() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(1138, 761);
    m_split = new SplitView(m_window.get());
    m_split->resize(1138, 761);
    m_split->push(new QLabel(QStringLiteral("tab")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestNormalWeb::cleanup() {
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestNormalWeb::cleanupTestCase() {
    m_server.reset();
}

NormalWebState* TestNormalWeb::open(const QString& address) {
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(address));
    GoSplitRouters::prepJumpRoute(m_split->topPage(), QStringLiteral("/web/") + encoded);
    auto* page = qobject_cast<NormalWeb*>(m_split->topPage());
    if (!page)
        return nullptr;
    QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000);
    return qobject_cast<NormalWebState*>(page->state());
}

void TestNormalWeb::standinPageTitlesThePage() {
    // A query in the encoded address reaches the server whole.
    const QString page = q(m_server->filesUrl()) + QStringLiteral("/web/first.html?from=ad&x=1");
    NormalWebState* state = open(page);
    QVERIFY(state);
    QCOMPARE(state->address(), page);
    QVERIFY(state->view());
    QSignalSpy finished(state->view(), &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY(finished.first().first().toBool());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 10000);
    QCOMPARE(state->view()->url().query(), QStringLiteral("from=ad&x=1"));
}

void TestNormalWeb::untrustedCertificateIsNotLoaded() {
    const std::string other = m_server->addFileServer(CertFactory::selfSigned({}));
    QVERIFY(!other.empty());
    const QString page = q(other) + QStringLiteral("/web/first.html");
    m_server->log().clear();
    NormalWebState* state = open(page);
    QVERIFY(state && state->view());
    QSignalSpy finished(state->view(), &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(500);
    QVERIFY(state->title() != QStringLiteral("他说 你好 两次"));
    QVERIFY(m_server->log().entriesFor("/web/first.html").empty());
}

void TestNormalWeb::titleWithoutQuotesFollowsEachLoad() {
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    QVERIFY(state && state->view());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 30000);
    // A link followed inside the page replaces the title.
    state->view()->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("Second page"), 30000);
    QCOMPARE(state->view()->url().path(), QStringLiteral("/web/second.html"));
}

void TestNormalWeb::documentWithoutTitleGivesEmptyTitle() {
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    QVERIFY(state && state->view());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 30000);
    state->view()->page()->runJavaScript(QStringLiteral("location.href = '/web/untitled.html'"));
    QTRY_COMPARE_WITH_TIMEOUT(state->view()->url().path(), QStringLiteral("/web/untitled.html"),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QString(), 10000);
}

void TestNormalWeb::onlyWebAddressesAreLoaded_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("relative") << QStringLiteral("/pay/none");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
}

void TestNormalWeb::onlyWebAddressesAreLoaded() {
    QFETCH(QString, address);
    NormalWebState* state = open(address);
    QVERIFY(state);
    QCOMPARE(state->address(), address);
    QVERIFY(!state->view());
    QCOMPARE(state->title(), QString());
}

QTEST_MAIN(TestNormalWeb)
#include "test_normal_web.moc"
