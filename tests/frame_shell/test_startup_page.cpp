#include "images/netimage_tool.h"
#include "shell/index_page.h"
#include "shell/startup_page.h"
#include "shell_test_support.h"
#include "widgets/pill_button.h"

#include <QElapsedTimer>
#include <QLabel>

using namespace ShellTest;

class TestStartupPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void cleanupTestCase() { m_fx.stop(); }
    void init() {
        m_fx.reset();
        StartupPage::setTickInterval(1000);
        StartupPage::setFirstFrameWait(500);
    }

    void noAdvertShowsTheShellAtOnce();
    void lineCheckWaitsForTheFirstFrame();
    void countdownSequence();
    void advertTap_data();
    void advertTap();
    void allLinesDownThenRetry_data();
    void allLinesDownThenRetry();
    void officeLine_data();
    void officeLine();

private:
    void storeAdvert(const QString& url);
    // Every build of the page, with what the pill showed then.
    void record(StartupPage* page);

    QList<QPair<StartupPage::View, QString>> m_steps;
    // When each build came, in milliseconds from `record`: stamped by the page's own signal, so
    // that a test noticing late on a busy machine does not move them.
    QList<qint64> m_stepTimes;
    QElapsedTimer m_clock;
    Fixture m_fx;
};

void TestStartupPage::record(StartupPage* page) {
    m_steps.clear();
    m_stepTimes.clear();
    m_clock.start();
    connect(page, &StartupPage::built, this, [this, page](StartupPage::View v) {
        auto* pill = page->findChild<PillButton*>(QStringLiteral("startupSkipPill"));
        m_steps.append({v, v == StartupPage::View::Splash && pill ? pill->text() : QString()});
        m_stepTimes.append(m_clock.elapsed());
    });
}

void TestStartupPage::storeAdvert(const QString& url) {
    Json advert = Json::object();
    advert["image"] = m_fx.server->filesUrl() + "/img/ads/splash.jpg";
    advert["url"] = url.toStdString();
    QVERIFY(m_fx.settings->putMap(QStringLiteral("adsmap"), advert));
}

void TestStartupPage::noAdvertShowsTheShellAtOnce() {
    auto* page = new StartupPage;
    record(page);
    m_fx.show(page);
    QCOMPARE(page->view(), StartupPage::View::Waiting);
    QCOMPARE(AppGlobal::appContext.data(), page);
    QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Shell, 10000);
    QVERIFY(page->shell());
    QCOMPARE(AppGlobal::currentLine, q(m_fx.server->lineUrl(0)));
    // Straight from the waiting view to the shell.
    for (const auto& [view, pill] : std::as_const(m_steps))
        QVERIFY(view == StartupPage::View::Waiting || view == StartupPage::View::Shell);
    QCOMPARE(m_steps.last().first, StartupPage::View::Shell);
    // Rebuilds keep the one shell.
    IndexPage* shell = page->shell();
    QTest::qWait(100);
    QCOMPARE(page->shell(), shell);
}

void TestStartupPage::lineCheckWaitsForTheFirstFrame() {
    // Shown, the page checks once its first frame is painted, however long the bound.
    StartupPage::setFirstFrameWait(60000);
    auto* page = new StartupPage;
    m_fx.show(page);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fx.requests("/api/callback/checkLine").empty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Shell, 10000);
    m_fx.clearWindow();
    AppGlobal::currentLine.clear();
    m_fx.server->log().clear();

    // Never painted (a window started minimised), it sends nothing until the bound, then checks.
    StartupPage::setFirstFrameWait(1000);
    std::unique_ptr<StartupPage> hidden(new StartupPage);
    QTest::qWait(300);
    QVERIFY(m_fx.requests("/api/callback/checkLine").empty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_fx.requests("/api/callback/checkLine").empty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!AppGlobal::currentLine.isEmpty(), 10000);
}

void TestStartupPage::countdownSequence() {
    QCOMPARE(StartupPage::tickInterval(), 1000);
    const int tick = 150;
    StartupPage::setTickInterval(tick);
    storeAdvert(QString());
    auto* page = new StartupPage;
    QVERIFY(page->splash());
    record(page);
    m_fx.show(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Splash, 10000);
    QVERIFY(!AppGlobal::currentLine.isEmpty());

    auto* pill = page->findChild<PillButton*>(QStringLiteral("startupSkipPill"));
    QVERIFY(pill);
    // A tap while a number shows does nothing (read and tapped in one go, so the number is the
    // one tapped, however late this test gets here).
    bool ok = false;
    const int shown = pill->text().toInt(&ok);
    if (ok && shown > 0) {
        tap(pill);
        QTest::qWait(10);
        QCOMPARE(page->view(), StartupPage::View::Splash);
    }
    const QString skip = Utils::txt(QStringLiteral("tggg"));
    QTRY_COMPARE_WITH_TIMEOUT(pill->text(), skip, 5000);
    // The skip text stays: the splash never ends by itself.
    QTest::qWait(4 * tick);
    QCOMPARE(page->view(), StartupPage::View::Splash);
    QCOMPARE(page->countdown(), 0);

    QList<QString> pills;
    for (const auto& [view, text] : std::as_const(m_steps)) {
        if (view == StartupPage::View::Splash && (pills.isEmpty() || pills.last() != text))
            pills << text;
    }
    const QList<QString> expected{"5", "4", "3", "2", "1", skip};
    QCOMPARE(pills, expected);
    // The waiting view stays for one more step once the line is chosen, and each number shows
    // for a whole step: the n-th change comes at least n steps after the last waiting build
    // (before the line is even checked). Timers only come late, never early, so these lower
    // bounds hold on any machine; a late step may be followed by a short one, so the gaps
    // between two changes are not bounded.
    qint64 start = 0;
    QString previousPill;
    int changes = 0;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const auto& [view, text] = m_steps.at(i);
        if (view == StartupPage::View::Waiting && previousPill.isEmpty())
            start = m_stepTimes.at(i);
        if (view != StartupPage::View::Splash || text == previousPill)
            continue;
        ++changes;
        const qint64 after = m_stepTimes.at(i) - start;
        QVERIFY2(after >= changes * tick - 60,
                 qPrintable(QStringLiteral("%1 after %2 ms").arg(text).arg(after)));
        previousPill = text;
    }
    const qsizetype buildsAtSkip = m_steps.size();

    tap(pill);
    QTRY_COMPARE(page->view(), StartupPage::View::Shell);
    QVERIFY(!page->splash());
    QCOMPARE(m_steps.size(), buildsAtSkip + 1);
}

void TestStartupPage::advertTap_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("link") << QStringLiteral("https://www.orvane.net/topics/winter");
    QTest::newRow("no link") << QString();
}

void TestStartupPage::advertTap() {
    QFETCH(QString, url);
    StartupPage::setTickInterval(20);
    storeAdvert(url);
    auto* page = new StartupPage;
    m_fx.show(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Splash, 10000);
    // The picture comes through the image pipeline, fitted to the page's height.
    auto* picture = page->findChild<NetImageTool*>(QStringLiteral("startupAdvertPicture"));
    QVERIFY(picture);
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isLoading(), 10000);
    QWidget* advert = page->findChild<QWidget*>(QStringLiteral("startupAdvert"));
    QTRY_COMPARE(advert->height(), page->height());
    const QSize image = picture->sourceSize();
    QVERIFY(qAbs(advert->width() - page->height() * image.width() / image.height()) <= 1);
    tap(advert);
    if (url.isEmpty())
        QVERIFY(m_fx.opened.isEmpty());
    else
        QCOMPARE(m_fx.opened, QList<QUrl>{QUrl(url)});
    QCOMPARE(page->view(), StartupPage::View::Splash);
    // The splash advert's click is never reported.
    QTest::qWait(100);
    QVERIFY(m_fx.requests("/api/home/click_report").empty());
}

void TestStartupPage::allLinesDownThenRetry_data() {
    QTest::addColumn<bool>("advert");
    QTest::newRow("no advert") << false;
    QTest::newRow("advert") << true;
}

void TestStartupPage::allLinesDownThenRetry() {
    QFETCH(bool, advert);
    const int tick = 300;
    StartupPage::setTickInterval(tick);
    if (advert)
        storeAdvert(QString());
    // The backup line is line 0, down as well.
    for (int i = 0; i < m_fx.server->lineCount(); ++i)
        m_fx.server->setProbe(i, ProbeBehaviour::withStatus(502));
    auto* page = new StartupPage;
    record(page);
    m_fx.show(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::NetError, 10000);
    QVERIFY(AppGlobal::currentLine.isEmpty());
    auto* error = page->findChild<QWidget*>(QStringLiteral("startupNetError"));
    QVERIFY(error);
    QVERIFY(error->findChild<QLabel*>()->text() == Utils::txt(QStringLiteral("wfljqsz")));
    QVERIFY(m_fx.requests("/api/home/domainCheckReport").empty());

    // Still down: the retry keeps the error view, and a second tap while it runs starts no
    // second check (one round of probes per line).
    const size_t probesBefore = m_fx.requests("/api/callback/checkLine").size();
    const qsizetype stepsBefore = m_steps.size();
    tap(error);
    tap(page->findChild<QWidget*>(QStringLiteral("startupNetError")));
    QTRY_VERIFY_WITH_TIMEOUT(m_steps.size() > stepsBefore, 10000);
    QCOMPARE(page->view(), StartupPage::View::NetError);
    // The first round (at start) probed as many.
    QCOMPARE(m_fx.requests("/api/callback/checkLine").size() - probesBefore, probesBefore);

    m_fx.server->setProbe(1, ProbeBehaviour::ok());
    const qsizetype stepsAtRetry = m_steps.size();
    const qint64 retryAt = m_clock.elapsed();
    tap(page->findChild<QWidget*>(QStringLiteral("startupNetError")));
    QTRY_COMPARE_WITH_TIMEOUT(AppGlobal::currentLine, q(m_fx.server->lineUrl(1)), 10000);
    if (advert) {
        // The error view stays one more step, then the splash shows 5 (read from the page's
        // builds, which a busy machine does not move).
        QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Splash, 5000);
        qsizetype first = stepsAtRetry;
        while (first < m_steps.size() && m_steps.at(first).first != StartupPage::View::Splash) {
            QCOMPARE(m_steps.at(first).first, StartupPage::View::NetError);
            ++first;
        }
        QVERIFY(first < m_steps.size());
        QCOMPARE(m_steps.at(first).second, QStringLiteral("5"));
        QVERIFY2(m_stepTimes.at(first) - retryAt >= tick - 60,
                 qPrintable(QString::number(m_stepTimes.at(first) - retryAt)));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(page->view(), StartupPage::View::Shell, 5000);
    }
    // The failed lines are reported to the chosen one.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/home/domainCheckReport").size(), size_t(1), 5000);
    const Json report = m_fx.requests("/api/home/domainCheckReport").front();
    QCOMPARE(report["line"].get<int>(), 1);
    const Json list = report["params"]["list"];
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(q(list[0]["url"].get<std::string>()), q(m_fx.server->lineUrl(0)));
    // A status outside 200 to 299 is a failed probe.
    QCOMPARE(list[0]["code"].get<int>(), 0);
    QCOMPARE(q(list[1]["url"].get<std::string>()), q(m_fx.server->lineUrl(2)));
}

void TestStartupPage::officeLine_data() {
    QTest::addColumn<QString>("site");
    QTest::newRow("stored") << QStringLiteral("https://www.orvane.net");
    QTest::newRow("empty") << QString();
}

void TestStartupPage::officeLine() {
    QFETCH(QString, site);
    if (!site.isEmpty())
        QVERIFY(m_fx.settings->putText(QStringLiteral("office_web"), site));
    for (int i = 0; i < m_fx.server->lineCount(); ++i)
        m_fx.server->setProbe(i, ProbeBehaviour::slow(3000));
    auto* page = new StartupPage;
    m_fx.show(page);
    QCOMPARE(page->view(), StartupPage::View::Waiting);
    auto* waiting = page->findChild<QWidget*>(QStringLiteral("startupWaiting"));
    QVERIFY(waiting);
    QVERIFY(waiting->findChild<QLabel*>()->text() == Utils::txt(QStringLiteral("jcxlsd")));
    auto* office = page->findChild<QWidget*>(QStringLiteral("startupOffice"));
    if (site.isEmpty()) {
        QVERIFY(!office);
        return;
    }
    QVERIFY(office);
    QCOMPARE(office->findChild<QLabel*>()->text(),
             Utils::txt(QStringLiteral("gwdzdz")) + QStringLiteral("：") + site);
    tap(office);
    QCOMPARE(m_fx.opened, QList<QUrl>{QUrl(site)});
}

QTEST_MAIN(TestStartupPage)
#include "test_startup_page.moc"
