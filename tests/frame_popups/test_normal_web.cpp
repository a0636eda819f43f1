#include "net_test_support.h"
#include "page/split_view.h"
#include "routing/go_split_routers.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "web/normal_web.h"
#include "web/normal_web_state.h"
#include "web_helper_link.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <signal.h>

using namespace NetTest;

namespace {

// Pages of the stand-in whose titles hold quotes; the first links to the second.
constexpr const char* kFirst =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>他说 \"你好\" 两次</title>"
    "</head><body><a id=\"next\" href=\"/web/second.html?x=1\">next</a></body></html>";
constexpr const char* kSecond = "<!DOCTYPE html><html><head><title>\"Second\" page</title>"
                                "</head><body>second</body></html>";
constexpr const char* kUntitled = "<!DOCTYPE html><html><head></head><body>none</body></html>";

// A frame that reports to the page that embeds it, if it ever loads.
QString reporter(const QString& name) {
    return QStringLiteral("<script>parent.postMessage('%1', '*')</script>").arg(name);
}

// The advert: it reports, tries to take its frame to a custom scheme and to a file, and reports
// again once both tries are behind it, which it can only do if it is still there.
constexpr const char* kAdvert =
    "<!DOCTYPE html><html><head><title>ad</title></head><body>ad<script>"
    "parent.postMessage('https', '*');"
    "setTimeout(function () { location.href = 'orvanetest://advert'; }, 100);"
    "setTimeout(function () { location.href = 'file:///etc/hostname'; }, 300);"
    "setTimeout(function () { parent.postMessage('stayed', '*'); }, 600);"
    "</script></body></html>";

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
    void everyFrameLoadsOnlyWebAddresses();
    void oneHelperWhileWebPagesAreOpen();
    void helperThatCannotRunShowsThePlaceholder_data();
    void helperThatCannotRunShowsThePlaceholder();

private:
    NormalWebState* open(const QString& address);
    QString evaluate(WebPageLink* link, const QString& script);

    QTemporaryDir m_home;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<QWidget> m_window;
    SplitView* m_split = nullptr;
    QStringList m_toasts;
    QString m_fileFrame;
};

void TestNormalWeb::initTestCase() {
    StandinServer::Options options;
    options.lines = 1;
    m_server = startServer(options);
    QVERIFY(m_server);

    // The web engine verifies certificates against the user's NSS store: the stand-in's CA is
    // added to a fresh one, in a home of this test only, before the helper starts.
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
    // The helper runs scripts of the test, and its desktop opener reports these schemes.
    qputenv("ORVANE_WEB_TEST_HOOKS", "file,data,javascript,orvanetest");

    m_fileFrame = m_home.filePath(QStringLiteral("frame.html"));
    QFile file(m_fileFrame);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reporter(QStringLiteral("file")).toUtf8());
    file.close();
    const QString fileUrl = QUrl::fromLocalFile(m_fileFrame).toString();
    const QString dataUrl = QStringLiteral("data:text/html,") +
                            QString::fromUtf8(QUrl::toPercentEncoding(reporter("data")));
    // void: a script address whose value is a string would replace the document with it.
    const QString jsUrl = QStringLiteral("javascript:void(location.href='%1')").arg(fileUrl);
    const QString frames =
        QStringLiteral(
            "<!DOCTYPE html><html><head><title>frames</title><script>"
            "var seen = [];"
            "window.addEventListener('message', function (e) { seen.push(String(e.data)); });"
            "</script></head><body>"
            "<iframe src=\"%1\"></iframe><iframe src=\"%2\"></iframe>"
            "<iframe src=\"orvanetest://frame\"></iframe><iframe src=\"/web/advert.html\"></iframe>"
            "<a id=\"file\" href=\"%1\">f</a><a id=\"data\" href=\"%2\">d</a>"
            "<a id=\"javascript\" href=\"%3\">j</a><a id=\"custom\" "
            "href=\"orvanetest://link\">c</a>"
            "<a id=\"https\" href=\"/web/second.html\">h</a></body></html>")
            .arg(fileUrl, dataUrl, jsUrl);

    const std::string html = "text/html; charset=utf-8";
    m_server->putFile("/web/first.html", kFirst, html);
    m_server->putFile("/web/second.html", kSecond, html);
    m_server->putFile("/web/untitled.html", kUntitled, html);
    m_server->putFile("/web/advert.html", kAdvert, html);
    m_server->putFile("/web/frames.html", frames.toStdString(), html);
    QVERIFY(Utils::loadJSON());
    GoSplitRouters::registerPage(QStringLiteral("web"), [](const QStringList& args) -> QWidget* {
        return new NormalWeb(args.at(0));
    });
    Utils::hooks().showText = [this](const QString& text) { m_toasts.append(text); };
}

void TestNormalWeb::init() {
    m_toasts.clear();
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
    // Every page has closed, so the helper ends.
    QTRY_COMPARE_WITH_TIMEOUT(WebHelperLink::shared().helperPid(), qint64(0), 5000);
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
    if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
        return nullptr;
    return qobject_cast<NormalWebState*>(page->state());
}

QString TestNormalWeb::evaluate(WebPageLink* link, const QString& script) {
    QSignalSpy result(link, &WebPageLink::scriptResult);
    link->runScript(script);
    if (!result.wait(10000))
        return QStringLiteral("(no answer)");
    return result.first().first().toString();
}

void TestNormalWeb::standinPageTitlesThePage() {
    // A query in the encoded address reaches the server whole.
    const QString page = q(m_server->filesUrl()) + QStringLiteral("/web/first.html?from=ad&x=1");
    NormalWebState* state = open(page);
    QVERIFY(state);
    QCOMPARE(state->address(), page);
    QVERIFY(state->link());
    QSignalSpy finished(state->link(), &WebPageLink::loaded);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY(finished.first().first().toBool());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 10000);
    QCOMPARE(state->link()->url().query(), QStringLiteral("from=ad&x=1"));
    if (NormalWebState::canEmbed()) {
        // The helper's window sits in the page's body, as large as the body.
        QVERIFY(state->webView());
        QTRY_VERIFY(state->webView()->isVisible());
        QTRY_COMPARE(state->webView()->size(), state->webView()->parentWidget()->size());
    } else {
        QVERIFY(!state->webView());
    }
}

void TestNormalWeb::untrustedCertificateIsNotLoaded() {
    const std::string other = m_server->addFileServer(CertFactory::selfSigned({}));
    QVERIFY(!other.empty());
    const QString page = q(other) + QStringLiteral("/web/first.html");
    m_server->log().clear();
    NormalWebState* state = open(page);
    QVERIFY(state && state->link());
    QSignalSpy finished(state->link(), &WebPageLink::loaded);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(500);
    QVERIFY(state->title() != QStringLiteral("他说 你好 两次"));
    QVERIFY(m_server->log().entriesFor("/web/first.html").empty());
}

void TestNormalWeb::titleWithoutQuotesFollowsEachLoad() {
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    QVERIFY(state && state->link());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 30000);
    // A link followed inside the page replaces the title.
    state->link()->runScript(QStringLiteral("document.getElementById('next').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("Second page"), 30000);
    QCOMPARE(state->link()->url().path(), QStringLiteral("/web/second.html"));
}

void TestNormalWeb::documentWithoutTitleGivesEmptyTitle() {
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    QVERIFY(state && state->link());
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 30000);
    state->link()->runScript(QStringLiteral("location.href = '/web/untitled.html'"));
    QTRY_COMPARE_WITH_TIMEOUT(state->link()->url().path(), QStringLiteral("/web/untitled.html"),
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
    QVERIFY(!state->link());
    QCOMPARE(WebHelperLink::shared().helperPid(), qint64(0));
    QCOMPARE(state->title(), QString());
}

void TestNormalWeb::everyFrameLoadsOnlyWebAddresses() {
    QSignalSpy opened(&WebHelperLink::shared(), &WebHelperLink::desktopOpenRequested);
    m_server->log().clear();
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/frames.html"));
    QVERIFY(state && state->link());
    WebPageLink* link = state->link();
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("frames"), 30000);
    // Frames of file:, data: and a custom scheme never load; the advert (https) does, and its own
    // tries at other schemes go nowhere: it is still there to report after them. The local
    // frames would have reported long before.
    const QString seen = QStringLiteral("seen.join(',')");
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(link, seen).contains(QStringLiteral("stayed")), 30000);
    QCOMPARE(evaluate(link, seen), QStringLiteral("https,stayed"));
    QCOMPARE(m_server->log().entriesFor("/web/advert.html").size(), size_t(1));

    // Links of the main frame: none but the https one leaves the page. A refused file:, data: or
    // script address leaves no trace to wait for, so each gets a moment to go wrong; the custom
    // scheme ends in a failed load of the page itself.
    QSignalSpy loads(link, &WebPageLink::loaded);
    for (const char* id : {"file", "data", "javascript", "custom"}) {
        link->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
        if (QByteArray(id) == "custom")
            QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, 10000);
        else
            QTest::qWait(400);
        QCOMPARE(evaluate(link, QStringLiteral("location.pathname")),
                 QStringLiteral("/web/frames.html"));
    }
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads.first().at(0).toBool(), false);
    QCOMPARE(loads.first().at(1).toUrl().path(), QStringLiteral("/web/frames.html"));
    link->runScript(QStringLiteral("document.getElementById('https').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("Second page"), 30000);
    // Nothing was handed to the desktop: the helper reports in order, and the second page's load
    // came after every click.
    QVERIFY2(opened.isEmpty(),
             opened.isEmpty() ? "" : qPrintable(opened.first().first().toUrl().toString()));
}

void TestNormalWeb::oneHelperWhileWebPagesAreOpen() {
    NormalWebState* first = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    QVERIFY(first && first->link());
    QTRY_COMPARE_WITH_TIMEOUT(first->title(), QStringLiteral("他说 你好 两次"), 30000);
    const qint64 pid = WebHelperLink::shared().helperPid();
    QVERIFY(pid > 0);
    NormalWebState* second = open(q(m_server->filesUrl()) + QStringLiteral("/web/second.html"));
    QVERIFY(second && second->link());
    QTRY_COMPARE_WITH_TIMEOUT(second->title(), QStringLiteral("Second page"), 30000);
    QCOMPARE(WebHelperLink::shared().helperPid(), pid);
    QCOMPARE(WebHelperLink::shared().openPages(), 2);
    // Closing one page keeps the helper for the other.
    second->finish();
    QTRY_COMPARE(WebHelperLink::shared().openPages(), 1);
    QTest::qWait(200);
    QCOMPARE(WebHelperLink::shared().helperPid(), pid);
    QCOMPARE(first->title(), QStringLiteral("他说 你好 两次"));
}

void TestNormalWeb::helperThatCannotRunShowsThePlaceholder_data() {
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing") << true;
    QTest::newRow("crashed") << false;
}

void TestNormalWeb::helperThatCannotRunShowsThePlaceholder() {
    QFETCH(bool, missing);
    const QByteArray helper = qgetenv("ORVANE_WEB_HELPER");
    if (missing)
        qputenv("ORVANE_WEB_HELPER", m_home.filePath(QStringLiteral("no-such-helper")).toUtf8());
    NormalWebState* state = open(q(m_server->filesUrl()) + QStringLiteral("/web/first.html"));
    qputenv("ORVANE_WEB_HELPER", helper);
    QVERIFY(state && state->link());
    if (!missing) {
        QTRY_COMPARE_WITH_TIMEOUT(state->title(), QStringLiteral("他说 你好 两次"), 30000);
        const qint64 pid = WebHelperLink::shared().helperPid();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!state->link(), 20000);
    QVERIFY(!state->webView());
    QTRY_VERIFY(state->findChild<QWidget*>(QStringLiteral("webBody")) == nullptr);
    QCOMPARE(m_toasts, QStringList{Utils::txt(QStringLiteral("wyjzsb"))});
    QCOMPARE(WebHelperLink::shared().helperPid(), qint64(0));
    // The next web page starts a new helper.
    NormalWebState* again = open(q(m_server->filesUrl()) + QStringLiteral("/web/second.html"));
    QVERIFY(again && again->link());
    QTRY_COMPARE_WITH_TIMEOUT(again->title(), QStringLiteral("Second page"), 30000);
}

QTEST_MAIN(TestNormalWeb)
#include "test_normal_web.moc"
