#include "images/image_request_async.h"
#include "overlays/local_png.h"
#include "routing/split_view.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "shell/right_module_ui.h"
#include "shell_test_support.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace ShellTest;

class TestIndexPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void cleanupTestCase() { m_fx.stop(); }
    void init();
    void cleanup();

    void configAndUserInOrder();
    void startKeys_data();
    void startKeys();
    void configFailureThenRetry();
    void userFailure();
    void splashAdvert_data();
    void splashAdvert();
    void imageCacheLimit_data();
    void imageCacheLimit();
    void invitationCode_data();
    void invitationCode();
    void clipboardInvitationIsRedeemed();
    void firstTabAfterHalfASecond();
    void tabTapClosesPagesAbove();

private:
    IndexPage* showShell();
    void replaceConfig(const std::function<void(Json&)>& change);

    Fixture m_fx;
    std::optional<RouteTable::Handler> m_config;
};

void TestIndexPage::init() {
    m_fx.reset();
    AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
    m_config = m_fx.server->routes().find("/api/home/config");
    QGuiApplication::clipboard()->clear();
}

void TestIndexPage::cleanup() {
    m_fx.clearWindow();
    if (m_config)
        m_fx.server->routes().add("/api/home/config", *m_config);
}

IndexPage* TestIndexPage::showShell() {
    auto* shell = new IndexPage;
    m_fx.show(shell);
    return shell;
}

void TestIndexPage::replaceConfig(const std::function<void(Json&)>& change) {
    const RouteTable::Handler original = *m_config;
    m_fx.server->routes().add("/api/home/config", [original, change](const RouteTable::Request& r) {
        RouteTable::Reply reply = original(r);
        change(reply.envelope["data"]);
        return reply;
    });
}

void TestIndexPage::configAndUserInOrder() {
    IndexPage* shell = showShell();
    QVERIFY(shell->loading());
    QVERIFY(shell->findChild<QWidget*>(QStringLiteral("shellLoading")));
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    QVERIFY(!shell->error());
    // Built from the rebuild queue, an event after the loading state ends.
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    QVERIFY(BaseStore::instance().config());
    QVERIFY(BaseStore::instance().user());

    const std::vector<Json> log = m_fx.server->log().entries();
    int config = -1;
    int user = -1;
    for (int i = 0; i < int(log.size()); ++i) {
        const std::string path = log[size_t(i)]["path"].get<std::string>();
        if (path == "/api/home/config" && config < 0)
            config = i;
        if (path == "/api/user/userInfo" && user < 0)
            user = i;
    }
    QVERIFY(config >= 0);
    QVERIFY(user > config);

    const QList<TabItem> tabs = shell->tabs();
    QCOMPARE(tabs.size(), 5);
    const QStringList keys{"souye", "shequ", "fuli", "bangd", "apwd"};
    const QStringList icons{"home", "community", "welfare", "past", "mine"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(tabs.at(i).title, Utils::txt(keys.at(i)));
        QCOMPARE(tabs.at(i).icon, QStringLiteral("ov_tab_") + icons.at(i));
        QCOMPARE(tabs.at(i).iconSel,
                 QStringLiteral("ov_tab_") + icons.at(i) + QStringLiteral("_h"));
        QVERIFY(!LocalPNG::image(tabs.at(i).icon).isNull());
        QVERIFY(!LocalPNG::image(tabs.at(i).iconSel).isNull());
    }
}

void TestIndexPage::startKeys_data() {
    QTest::addColumn<bool>("withSettings");
    QTest::newRow("settings part") << true;
    QTest::newRow("no settings part") << false;
}

void TestIndexPage::startKeys() {
    QFETCH(bool, withSettings);
    // What an earlier run stored.
    QVERIFY(m_fx.settings->putTextList(QStringLiteral("lines_url"), {"https://old.example/api"}));
    QVERIFY(m_fx.settings->putText(QStringLiteral("github_url"), "https://old.example/line.txt"));
    QVERIFY(m_fx.settings->putText(QStringLiteral("office_web"), "https://old.example"));
    if (!withSettings)
        replaceConfig([](Json& data) { data.erase("config"); });

    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    KvBox* box = m_fx.settings.get();
    if (!withSettings) {
        // Written as nothing: the next start takes the built-in lines.
        QVERIFY(!box->contains(QStringLiteral("lines_url")));
        QVERIFY(!box->contains(QStringLiteral("github_url")));
        QVERIFY(!box->contains(QStringLiteral("office_web")));
        QCOMPARE(LineSelection::candidates(), AppGlobal::apiLines());
        return;
    }
    QStringList lines;
    for (const std::string& line : m_fx.server->lineUrls())
        lines << q(line);
    QCOMPARE(box->getTextList(QStringLiteral("lines_url")).value(), lines);
    QCOMPARE(box->getText(QStringLiteral("github_url")).value(), q(m_fx.server->backupListUrl()));
    QCOMPARE(box->getText(QStringLiteral("office_web")).value(),
             QStringLiteral("https://www.orvane.net"));
    QCOMPARE(LineSelection::candidates(), lines);
}

void TestIndexPage::configFailureThenRetry() {
    m_fx.server->faults().set("/api/home/config", Fault::refusal("维护中"));
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->error(), 10000);
    QTRY_VERIFY(shell->findChild<QWidget*>(QStringLiteral("shellNetError")));
    QVERIFY(!m_fx.settings->contains(QStringLiteral("office_web")));
    QVERIFY(m_fx.requests("/api/user/userInfo").empty());

    m_fx.server->faults().clearAll();
    tap(shell->findChild<QWidget*>(QStringLiteral("shellNetError")));
    QTRY_VERIFY_WITH_TIMEOUT(!shell->error() && !shell->loading(), 10000);
    QTRY_VERIFY(shell->splitView());
    QVERIFY(m_fx.settings->contains(QStringLiteral("office_web")));
}

void TestIndexPage::userFailure() {
    m_fx.server->faults().set("/api/user/userInfo", Fault::of(Fault::Kind::BadGateway));
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->error(), 10000);
    QVERIFY(!shell->loading());
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("hqsbcs")));
    QTRY_VERIFY(shell->findChild<QWidget*>(QStringLiteral("shellNetError")));
    // The configuration's keys are written all the same.
    QVERIFY(m_fx.settings->contains(QStringLiteral("office_web")));
}

void TestIndexPage::splashAdvert_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("picture arrives") << "/img/ads/splash.jpg" << true;
    QTest::newRow("picture missing") << "/img/ads/missing.jpg" << false;
    QTest::newRow("no advert") << "" << false;
}

void TestIndexPage::splashAdvert() {
    QFETCH(QString, picture);
    QFETCH(bool, arrives);
    const Json before = {{"image", "https://old.example/a.jpg"}, {"url", ""}};
    QVERIFY(m_fx.settings->putMap(QStringLiteral("adsmap"), before));
    const QString image = q(m_fx.server->filesUrl()) + picture;
    replaceConfig([&](Json& data) {
        if (picture.isEmpty())
            data.erase("ads");
        else
            data["ads"]["img_url"] = image.toStdString();
    });
    // The picture takes its time, well past the user's reply (and past a test that notices the
    // end of the loading late on a busy machine).
    m_fx.server->setFileDelay(picture.toStdString(), 3000);

    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    if (picture.isEmpty()) {
        QVERIFY(!m_fx.settings->contains(QStringLiteral("adsmap")));
        return;
    }
    const QString key = ImageRequestAsync::boxKey(image);
    QCOMPARE(m_fx.settings->getMap(QStringLiteral("adsmap")).value(), before);
    QVERIFY(!m_fx.images->contains(key));
    // Only now: on a busy machine the picture may be asked for after the loading ended.
    m_fx.server->setFileDelay(picture.toStdString(), 0);
    if (!arrives) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests(picture.toUtf8().constData()).size(), size_t(1),
                                  15000);
        QTest::qWait(200);
        QCOMPARE(m_fx.settings->getMap(QStringLiteral("adsmap")).value(), before);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_fx.settings->getMap(QStringLiteral("adsmap")).value() != before,
                             15000);
    // The picture is in the cache by the time the advert is stored.
    QVERIFY(m_fx.images->contains(key));
    QCOMPARE(m_fx.settings->getMap(QStringLiteral("adsmap")).value(),
             Json({{"image", image.toStdString()}, {"url", ""}}));
}

void TestIndexPage::imageCacheLimit_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("exactly the limit") << IndexPage::kImageCacheLimit << false;
    QTest::newRow("one byte more") << IndexPage::kImageCacheLimit + 1 << true;
}

void TestIndexPage::imageCacheLimit() {
    QFETCH(qint64, bytes);
    QFETCH(bool, cleared);
    KvBox* cache = m_fx.images.get();
    QVERIFY(cache->putBytes(QStringLiteral("0123456789abcdef0123456789abcdef"), "picture"));
    // A sparse tail brings the box to the size under test without writing it.
    const qint64 sides = cache->sizeOnDisk() - QFileInfo(cache->path()).size();
    QVERIFY(QFile::resize(cache->path(), bytes - sides));
    QCOMPARE(cache->sizeOnDisk(), bytes);

    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    QCOMPARE(cache->contains(QStringLiteral("0123456789abcdef0123456789abcdef")), !cleared);
    if (cleared)
        QVERIFY(cache->sizeOnDisk() < 1'000'000);
}

void TestIndexPage::invitationCode_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("code");
    QTest::newRow("code") << "vexa_aff:AB12"
                          << "AB12";
    QTest::newRow("code and more") << "vexa_aff:AB12:later"
                                   << "AB12";
    QTest::newRow("no code") << "vexa_aff:"
                             << "";
    QTest::newRow("word alone") << "vexa_aff"
                                << "";
    QTest::newRow("other word") << "vexa_affx:AB12"
                                << "";
    QTest::newRow("not first") << "x:vexa_aff:AB12"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestIndexPage::invitationCode() {
    QFETCH(QString, clipboard);
    QFETCH(QString, code);
    QCOMPARE(IndexPage::invitationCode(clipboard), code);
}

void TestIndexPage::clipboardInvitationIsRedeemed() {
    QGuiApplication::clipboard()->setText(QStringLiteral("vexa_aff:AB12:later"));
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/user/invitation").size(), size_t(1), 5000);
    QCOMPARE(m_fx.requests("/api/user/invitation").front()["params"]["aff_code"], Json("AB12"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vexa_aff:AB12:later"));
}

void TestIndexPage::firstTabAfterHalfASecond() {
    // The clock starts before the shell exists, so that a test noticing events late on a busy
    // machine only lengthens what it measures: the bound below is a lower one.
    QElapsedTimer clock;
    clock.start();
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    SplitView* split = shell->splitView();
    auto* column = qobject_cast<MainPage*>(split->mainPage());
    QVERIFY(column);
    QTRY_COMPARE_WITH_TIMEOUT(split->pageCount(), 1, 10000);
    QVERIFY2(clock.elapsed() >= MainPage::kFirstTabDelayMs - 60,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(column->selectedIndex(), 0);
    QWidget* view = split->page(0);
    QCOMPARE(view->objectName(), QStringLiteral("tabView0"));
    auto* right = view->findChild<RightModuleUI*>();
    QVERIFY(right);
    QVERIFY(!right->isCommunity());
}

void TestIndexPage::tabTapClosesPagesAbove() {
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    SplitView* split = shell->splitView();
    QTRY_COMPARE_WITH_TIMEOUT(split->pageCount(), 1, 3000);
    split->push(new QWidget);
    split->push(new QWidget);
    QCOMPARE(split->pageCount(), 3);

    auto* column = qobject_cast<MainPage*>(split->mainPage());
    tap(column->findChild<QWidget*>(QStringLiteral("tab1")));
    QCOMPARE(column->selectedIndex(), 1);
    QCOMPARE(split->pageCount(), 1);
    QPointer<QWidget> community = split->page(0);
    QCOMPARE(community->objectName(), QStringLiteral("tabView1"));
    QVERIFY(community->findChild<RightModuleUI*>()->isCommunity());

    // The selected tab again: the pages above close and the tab page is built anew.
    split->push(new QWidget);
    // The column's items of before the tap go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tap(column->findChild<QWidget*>(QStringLiteral("tab1")));
    QCOMPARE(split->pageCount(), 1);
    QVERIFY(split->page(0) != community.data());
    QCOMPARE(split->page(0)->objectName(), QStringLiteral("tabView1"));
    QTRY_VERIFY(community.isNull());
}

QTEST_MAIN(TestIndexPage)
#include "test_index_page.moc"
