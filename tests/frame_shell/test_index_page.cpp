#include "images/image_box.h"
#include "images/image_request_async.h"
#include "overlays/alert_overlay.h"
#include "overlays/local_png.h"
#include "page/split_view.h"
#include "routing/go_split_routers.h"
#include "shell/index_page.h"
#include "shell/main_page.h"
#include "shell/right_module_ui.h"
#include "shell_test_support.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>

#include <sqlite3.h>

using namespace ShellTest;

// Qt Test runs the private slots in order and calls a slot once per row of its `_data` partner.
// `init` and `cleanup` surround each row, not just each function, so rows share no stored values.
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
    void imageCacheClearsOffTheInterfaceThread();
    void invitationCode_data();
    void invitationCode();
    void clipboardInvitationIsRedeemed();
    void firstTabAfterHalfASecond();
    void tabTapClosesPagesAbove();
    void leftColumnRows();
    void shellFollowsTheWindow();
    void advertPageBeforeTheFirstTabStays();

private:
    IndexPage* showShell();
    void replaceConfig(const std::function<void(Json&)>& change);

    // The server inside is started once and outlives the single tests, so what a test changes on
    // it stays until `init` or `cleanup` undoes it.
    Fixture m_fx;
    // The configuration handler as found at the start of the test: the base that `replaceConfig`
    // wraps and `cleanup` puts back.
    std::optional<RouteTable::Handler> m_config;
};

// The fixture's reset empties the current line, so the server's first line is set after it. The
// clipboard is emptied because the shell looks there for an invitation code, and a text left by an
// earlier test would cause an extra request.
void TestIndexPage::init() {
    m_fx.reset();
    AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
    m_config = m_fx.server->routes().find("/api/home/config");
    QGuiApplication::clipboard()->clear();
}

// Deletes the shell before the route is put back, so no shell of this test is left to ask for the
// restored configuration. Without the restore, a changed configuration would reach the next test
// through the shared server.
void TestIndexPage::cleanup() {
    m_fx.clearWindow();
    if (m_config)
        m_fx.server->routes().add("/api/home/config", *m_config);
}

// The window's layout takes the page as a child, so the fixture deletes the shell in
// `clearWindow`; callers must not delete the pointer they get.
IndexPage* TestIndexPage::showShell() {
    auto* shell = new IndexPage;
    m_fx.show(shell);
    return shell;
}

// Lets the original handler build the full reply, then edits its `data` part in place, so a test
// states just the difference. A second call in one test replaces the first change instead of
// adding to it, as both wrap `m_config`.
void TestIndexPage::replaceConfig(const std::function<void(Json&)>& change) {
    // Copied, and captured by value below, because the handler runs later, when this function has
    // long returned.
    const RouteTable::Handler original = *m_config;
    m_fx.server->routes().add("/api/home/config", [original, change](const RouteTable::Request& r) {
        RouteTable::Reply reply = original(r);
        change(reply.envelope["data"]);
        return reply;
    });
}

// Follows an undisturbed start: loading view, configuration, user, then the split view and the
// five tabs built from the text table and the local pictures.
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
    // Keeps the first place of each path in the log; -1 means not asked for. A missing user
    // request fails the order check too, since -1 is never above a `config` of 0 or more.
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
    // Names are put together from the list: the first tab has `ov_tab_home`, and `ov_tab_home_h`
    // when selected. Both must also load as pictures, so a renamed resource fails here.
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
    QTest::addColumn<bool>("plainLine");
    QTest::newRow("settings part") << true << false;
    QTest::newRow("no settings part") << false << false;
    // A line without TLS would carry the token and the form in the clear: never stored.
    QTest::newRow("a plain-http line among them") << true << true;
}

// Old values are stored first, so the test can tell keys that were overwritten or removed from
// keys the shell left alone.
void TestIndexPage::startKeys() {
    QFETCH(bool, withSettings);
    QFETCH(bool, plainLine);
    // What an earlier run stored.
    QVERIFY(m_fx.settings->putTextList(QStringLiteral("lines_url"), {"https://old.example/api"}));
    QVERIFY(m_fx.settings->putText(QStringLiteral("github_url"), "https://old.example/line.txt"));
    QVERIFY(m_fx.settings->putText(QStringLiteral("office_web"), "https://old.example"));
    if (!withSettings)
        replaceConfig([](Json& data) { data.erase("config"); });
    if (plainLine) {
        replaceConfig([](Json& data) {
            // Put at the front, so if it were stored the whole list would shift by one and differ
            // from the expected one. The good lines behind it must still be kept.
            Json& lines = data["config"]["lines_url"];
            lines.insert(lines.begin(), "http://127.0.0.1:9/api.php");
        });
        // Has to be announced before the shell starts. Qt Test also fails the test if the
        // announced message never comes, so this checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^line refused, not an https address, from the configuration : "
                                 "http://127.0.0.1:9/api.php$")));
    }

    IndexPage* shell = showShell();
    // The keys are read right after this without another wait, which requires the shell to have
    // written them by the time loading ends.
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
    // The expected list holds the server's own lines in their order, for the plain-http row as
    // well: the refused line is left out and nothing else is lost.
    QStringList lines;
    for (const std::string& line : m_fx.server->lineUrls())
        lines << q(line);
    QCOMPARE(box->getTextList(QStringLiteral("lines_url")).value(), lines);
    QCOMPARE(box->getText(QStringLiteral("github_url")).value(), q(m_fx.server->backupListUrl()));
    QCOMPARE(box->getText(QStringLiteral("office_web")).value(),
             QStringLiteral("https://www.orvane.net"));
    QCOMPARE(LineSelection::candidates(), lines);
}

// A refused configuration stops the start: nothing is stored and the user is not asked for. A tap
// on the error view then has to run the whole start again.
void TestIndexPage::configFailureThenRetry() {
    m_fx.server->faults().set("/api/home/config", Fault::refusal("维护中"));
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->error(), 10000);
    QTRY_VERIFY(shell->findChild<QWidget*>(QStringLiteral("shellNetError")));
    QVERIFY(!m_fx.settings->contains(QStringLiteral("office_web")));
    QVERIFY(m_fx.requests("/api/user/userInfo").empty());

    m_fx.server->faults().clearAll();
    tap(shell->findChild<QWidget*>(QStringLiteral("shellNetError")));
    // Both flags are needed: a cleared error alone could also mean that the second attempt is
    // still running.
    QTRY_VERIFY_WITH_TIMEOUT(!shell->error() && !shell->loading(), 10000);
    QTRY_VERIFY(shell->splitView());
    QVERIFY(m_fx.settings->contains(QStringLiteral("office_web")));
}

// Here the first step succeeds and the second fails, so the error view appears together with a
// toast, though the configuration has already been handled.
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

// The rows cover the three outcomes for a stored advert: replaced by the new one, kept because the
// new picture cannot be fetched, and removed because the configuration has none.
void TestIndexPage::splashAdvert_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("picture arrives") << "/img/ads/splash.jpg" << true;
    QTest::newRow("picture missing") << "/img/ads/missing.jpg" << false;
    QTest::newRow("no advert") << "" << false;
}

// The advert in the settings box may change only when its picture is in the image cache, so that
// the box does not name a picture that cannot be shown. Holding the file on the server makes the
// time in between observable.
void TestIndexPage::splashAdvert() {
    QFETCH(QString, picture);
    QFETCH(bool, arrives);
    // Stands for the advert of an earlier run; it differs from the new one, so a change of the
    // stored map can be seen.
    const Json before = {{"image", "https://old.example/a.jpg"}, {"url", ""}};
    QVERIFY(m_fx.settings->putMap(QStringLiteral("adsmap"), before));
    // An address of its own (the stand-in's configuration names this picture too, so a shell of
    // an earlier test may have it on its way or in a cache).
    const QString image = q(m_fx.server->filesUrl()) + picture + QStringLiteral("?splash-test");
    replaceConfig([&](Json& data) {
        if (picture.isEmpty())
            data.erase("ads");
        else
            data["ads"]["img_url"] = image.toStdString();
    });
    // The picture is held until the loading has ended, however long that takes.
    m_fx.server->holdFile(picture.toStdString());

    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    // An empty path means the `ads` part was erased. The old advert must be gone by the end of
    // loading, as there is no picture to wait for.
    if (picture.isEmpty()) {
        QVERIFY(!m_fx.settings->contains(QStringLiteral("adsmap")));
        return;
    }
    const QString key = ImageRequestAsync::boxKey(image);
    // Loading has ended while the picture is still held, which shows that the start does not wait
    // for it, and that the old advert stays until it comes.
    QCOMPARE(m_fx.settings->getMap(QStringLiteral("adsmap")).value(), before);
    QVERIFY(!m_fx.images->contains(key));
    m_fx.server->releaseFile(picture.toStdString());
    if (!arrives) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests(picture.toUtf8().constData()).size(), size_t(1),
                                  15000);
        // That nothing changes cannot be polled for. The log shows that the request was made, and
        // this pause gives the client time to deal with the failed answer before the old advert is
        // checked.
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

// The limit itself is still allowed; the cache is cleared from one byte above it.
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
    // The entry serves as a marker: whether it can still be found tells if the cache was cleared.
    QVERIFY(cache->putBytes(QStringLiteral("0123456789abcdef0123456789abcdef"), "picture"));
    // A sparse tail brings the box's file to the size under test without writing it. Its
    // journal and index files come on top and do not count.
    QVERIFY(QFile::resize(cache->path(), bytes));
    // Proves that the files beside the main one have a size. In the row with exactly the limit, a
    // check that counted them would clear the cache wrongly.
    QVERIFY(cache->sizeOnDisk() > bytes);

    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    ImageBox::instance().flush();
    // The clearing runs apart from the shell's loading, so the end of loading does not mean that
    // it is over.
    QTRY_VERIFY(!ImageBox::instance().clearing());
    QCOMPARE(cache->contains(QStringLiteral("0123456789abcdef0123456789abcdef")), !cleared);
    // The main file was stretched to beyond the limit, so a total under 1,000,000 bytes shows that
    // the space was given back and not just the entries deleted.
    if (cleared)
        QVERIFY(cache->sizeOnDisk() < 1'000'000);
}

// Calls the check directly with a clearing that cannot proceed, so anything that waited for it on
// this thread would show up as a delay or a wrong order.
void TestIndexPage::imageCacheClearsOffTheInterfaceThread() {
    KvBox* cache = m_fx.images.get();
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QVERIFY(cache->putBytes(key, "picture"));
    QVERIFY(QFile::resize(cache->path(), IndexPage::kImageCacheLimit + 1));
    // Another program holds the box's write lock for a while: the clearing has to wait for it.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(cache->path().toUtf8().constData(), &other), SQLITE_OK);
    // `BEGIN IMMEDIATE` takes SQLite's write lock at once, where a plain `BEGIN` would take it at
    // the first write. Until the `COMMIT` below, no other connection can write to this file.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    bool done = false;
    bool cleared = false;
    // The callback writes to locals of this function, so the test has to stay here until `done` is
    // set.
    IndexPage::checkImageCache(cache, this, [&](bool c) {
        done = true;
        cleared = c;
    });
    // Back at once, the clearing still waiting for the lock.
    QVERIFY(ImageBox::instance().clearing());
    // A picture asked for meanwhile misses the cache at once instead of waiting.
    bool answered = false;
    ImageBox::Lookup found;
    ImageBox::instance().get(*cache, key, this, [&](const ImageBox::Lookup& lookup) {
        answered = true;
        found = lookup;
    });
    // The short limit is the point of the check: the lookup must answer while the lock is still
    // held. It reports the key as absent although the entry has not been deleted yet.
    QTRY_VERIFY_WITH_TIMEOUT(answered, 500);
    QCOMPARE(found.status, ImageBox::Lookup::Status::Absent);
    // Confirms the order: the lookup was answered before the clearing finished, not after it.
    QVERIFY(!done);

    // Ends the transaction and with it the lock, so the waiting clearing can go on and report its
    // result.
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(cleared);
    // No wait here: the clearing state must already be over when the callback has run.
    QVERIFY(!ImageBox::instance().clearing());
    QVERIFY(!cache->contains(key));
}

// The rows fix the rule: the text is cut at the colons, the first part must be exactly `vexa_aff`,
// and the second is the code. `vexa_aff:AB12:later` gives `AB12`; a longer first word, another
// part in front or a missing code gives an empty string.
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

// The text is on the clipboard before the shell exists, so it is there whenever the shell looks.
// The request gets a wait of its own, as it may follow the end of loading.
void TestIndexPage::clipboardInvitationIsRedeemed() {
    QGuiApplication::clipboard()->setText(QStringLiteral("vexa_aff:AB12:later"));
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(!shell->loading(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/user/invitation").size(), size_t(1), 5000);
    QCOMPARE(m_fx.requests("/api/user/invitation").front()["params"]["aff_code"], Json("AB12"));
    // Redeeming the code must leave the user's clipboard as it was.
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
    // Only the lower bound is checked. The 60 ms leave room for a timer that fires a little early,
    // as Qt's default coarse timers may.
    QVERIFY2(clock.elapsed() >= MainPage::kFirstTabDelayMs - 60,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(column->selectedIndex(), 0);
    QWidget* view = split->page(0);
    QCOMPARE(view->objectName(), QStringLiteral("tabView0"));
    auto* right = view->findChild<RightModuleUI*>();
    QVERIFY(right);
    QVERIFY(!right->isCommunity());
}

// A tap on a tab resets the page stack to one tab page, whether the tab is a different one or the
// one already selected.
void TestIndexPage::tabTapClosesPagesAbove() {
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    SplitView* split = shell->splitView();
    // The delayed first tab page has to be there before pages are pushed, or it would arrive in
    // between and upset the counts below.
    QTRY_COMPARE_WITH_TIMEOUT(split->pageCount(), 1, 3000);
    split->push(new QWidget);
    split->push(new QWidget);
    QCOMPARE(split->pageCount(), 3);

    auto* column = qobject_cast<MainPage*>(split->mainPage());
    tap(column->findChild<QWidget*>(QStringLiteral("tab1")));
    QCOMPARE(column->selectedIndex(), 1);
    QCOMPARE(split->pageCount(), 1);
    // A `QPointer` becomes null when its widget is deleted, which lets the end of the test see
    // that the old page is really gone.
    QPointer<QWidget> community = split->page(0);
    QCOMPARE(community->objectName(), QStringLiteral("tabView1"));
    QVERIFY(community->findChild<RightModuleUI*>()->isCommunity());

    // The selected tab again: the pages above close and the tab page is built anew.
    split->push(new QWidget);
    // The column's items of before the tap go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the old items deleted, the lookup by name can no longer return a `tab1` from before the
    // last tap.
    tap(column->findChild<QWidget*>(QStringLiteral("tab1")));
    QCOMPARE(split->pageCount(), 1);
    QVERIFY(split->page(0) != community.data());
    QCOMPARE(split->page(0)->objectName(), QStringLiteral("tabView1"));
    // The old page may be deleted later from the event loop, so this is polled, while the new page
    // had to be in place at once.
    QTRY_VERIFY(community.isNull());
}

void TestIndexPage::leftColumnRows() {
    using DesktopExtension::wi;
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    auto* column = qobject_cast<MainPage*>(shell->splitView()->mainPage());
    QVERIFY(column);
    QTRY_VERIFY(column->findChild<QWidget*>(QStringLiteral("tab0")));
    QCOMPARE(column->width(), wi(90));
    QRect previous;
    for (int i = 0; i < IndexPage::kTabCount; ++i) {
        QWidget* tab = column->findChild<QWidget*>(QStringLiteral("tab%1").arg(i));
        QVERIFY(tab);
        auto* icon = tab->findChild<LocalPNG*>(QStringLiteral("tabIcon"));
        auto* title = tab->findChild<QLabel*>(QStringLiteral("tabTitle"));
        QVERIFY(icon && title);
        // Tab 0 is selected at the start, so it alone shows the selected picture.
        QCOMPARE(icon->name(), i == 0 ? shell->tabs().at(i).iconSel : shell->tabs().at(i).icon);
        // Sizes are compared through `wi`, the same scaling the page uses, so the test does not
        // depend on the current scale.
        QCOMPARE(icon->size(), QSize(wi(28), wi(27)));
        // The icon, a 4-unit gap and the title in one row.
        QCOMPARE(title->x(), icon->geometry().right() + 1 + wi(4));
        // Together the two checks demand that icon and title overlap vertically, that is, stand
        // side by side, without requiring equal heights.
        QVERIFY(title->geometry().top() < icon->geometry().bottom());
        QVERIFY(title->geometry().bottom() > icon->geometry().top());
        // Mapped to the column, because positions relative to different parents could not be
        // compared.
        const QRect rect(tab->mapTo(column, QPoint()), tab->size());
        QVERIFY(rect.left() >= 0 && rect.right() < column->width());
        // `QRect::bottom()` is the last row inside the rectangle, hence the extra 1: with a bottom
        // of 126 and the next top at 157, the gap is 157 - 126 - 1 = 30.
        if (i > 0)
            QCOMPARE(rect.top() - previous.bottom() - 1, wi(30));
        previous = rect;
    }
    // The items and their gaps are centred from top to bottom.
    const int top =
        column->findChild<QWidget*>(QStringLiteral("tab0"))->mapTo(column, QPoint()).y();
    // The last item has a gap below it as well, which belongs to the centred block, so it is taken
    // off before the space below is compared with the space above. One pixel of difference is
    // allowed for an odd remainder.
    const int bottom = column->height() - (previous.bottom() + 1 + wi(30));
    QVERIFY2(qAbs(top - bottom) <= 1, qPrintable(QStringLiteral("%1 %2").arg(top).arg(bottom)));
}

// Resizes the window up and back and requires the same widgets to be laid out anew, with scroll
// position, current row and loaded data untouched.
void TestIndexPage::shellFollowsTheWindow() {
    using DesktopExtension::wi;
    // Design and screen size start out equal, so one unit is one pixel until the loop below
    // changes the screen size.
    ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
    ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
    // Replaces the content of tab 0 with a list long enough to scroll. It must be registered
    // before the shell builds its first tab page.
    IndexPage::registerTabPage(0, [] {
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("tabList"));
        for (int i = 0; i < 300; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        return list;
    });
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    SplitView* split = shell->splitView();
    QTRY_COMPARE_WITH_TIMEOUT(split->pageCount(), 1, 3000);
    QPointer<QListWidget> list = split->page(0)->findChild<QListWidget*>(QStringLiteral("tabList"));
    QVERIFY(list);
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Scroll position and current row are set as marks that a newly built list would not have.
    list->scrollToItem(list->item(150), QAbstractItemView::PositionAtTop);
    list->setCurrentRow(150);
    const int scrolled = list->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QPointer<QWidget> view = split->page(0);
    QPointer<RightModuleUI> right = view->findChild<RightModuleUI*>();
    QVERIFY(right);
    // The right column has to finish its own loading first, or its groups could change later for
    // reasons other than the resize.
    QTRY_VERIFY_WITH_TIMEOUT(!right->loading(), 5000);
    const Json groups = right->groups();

    // The expected widths follow from the size: at 1600 wide the column takes 127 pixels and the
    // tab view the other 1473. The layout settles through events, so geometry is polled; the
    // page's identity and state are compared directly afterwards.
    auto checkLayout = [&](QSize size) {
        const QWidget* column = split->mainPage();
        QTRY_COMPARE(column->width(), wi(90));
        QTRY_COMPARE(right->width(), wi(320));
        QTRY_COMPARE(view->width(), size.width() - wi(90));
        QTRY_COMPARE(right->geometry().right(), view->width() - 1);
        // The tab page lies between its 13-unit margins, from the column to the right column.
        QTRY_COMPARE(list->mapTo(shell, QPoint()).x(), wi(90) + wi(13));
        QTRY_COMPARE(list->mapTo(shell, QPoint()).x() + list->width(),
                     size.width() - wi(320) - wi(13));
        QTRY_COMPARE(list->height(), size.height());
        QWidget* icon = column->findChild<QWidget*>(QStringLiteral("tabIcon"));
        QTRY_VERIFY(icon && icon->size() == QSize(wi(28), wi(27)));
        // Nothing of the pages was built again.
        QCOMPARE(split->pageCount(), 1);
        QCOMPARE(split->page(0), view.data());
        QCOMPARE(list->count(), 300);
        QCOMPARE(list->currentRow(), 150);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        QCOMPARE(right->groups(), groups);
    };
    // Going back to the first size also catches a layout that can grow but not shrink.
    for (const QSize size : {QSize(1600, 1000), QSize(1138, 761)}) {
        m_fx.window->resize(size);
        // What the program's window does on a resize.
        ScreenScaler::instance().setScreenSize(QSizeF(size));
        QTRY_COMPARE(shell->size(), size);
        checkLayout(size);
        // A worked value against a scaler that does nothing: 90 * 1600 / 1138 is about 126.5,
        // rounded to 127.
        if (size.width() == 1600)
            QCOMPARE(wi(90), 127);
    }
    // Registrations belong to the class and not to one shell, so this one would otherwise outlast
    // the test and affect the next shell's tab 0.
    IndexPage::registerTabPage(0, nullptr);
}

// Covers a page opened in the gap between the split view's appearance and the delayed first tab:
// the tab page must slip in underneath and leave the opened page on top.
void TestIndexPage::advertPageBeforeTheFirstTabStays() {
    GoSplitRouters::clearRegistrations();
    GoSplitRouters::registerPage(QStringLiteral("minevipcenterpage"), [](const QStringList&) {
        auto* page = new QLabel(QStringLiteral("vip"));
        page->setObjectName(QStringLiteral("vipPage"));
        return page;
    });
    IndexPage* shell = showShell();
    QTRY_VERIFY_WITH_TIMEOUT(shell->splitView(), 10000);
    SplitView* split = shell->splitView();
    auto* column = qobject_cast<MainPage*>(split->mainPage());
    // Set up while the stack is still empty, so the signal of the first tab cannot be missed.
    QSignalSpy shown(column, &MainPage::tabShown);
    QCOMPARE(split->pageCount(), 0);
    // A router advert of the start-up pop-ups, tapped before the first tab page arrived.
    GoSplitRouters::prepJumpRoute(shell, QStringLiteral("/minevipcenterpage"));
    QCOMPARE(split->pageCount(), 1);
    QPointer<QWidget> advertPage = split->topPage();
    QCOMPARE(advertPage->objectName(), QStringLiteral("vipPage"));

    // Waits for the tab's signal and then runs pending deletions, so an advert page that had been
    // marked for deletion would be gone and its `QPointer` null.
    QVERIFY(shown.wait(2000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(advertPage);
    // Index 0 is the bottom of the stack: the later tab page lies there, below the page that was
    // opened first.
    QCOMPARE(split->pageCount(), 2);
    QCOMPARE(split->page(0)->objectName(), QStringLiteral("tabView0"));
    QCOMPARE(split->topPage(), advertPage.data());
    QVERIFY(advertPage->isVisible());
    // It is a page above the tab page now: the back action closes it and shows the tab, once the
    // start-up pop-ups are out of the way.
    for (AlertOverlay* overlay : AlertOverlay::openOn(m_fx.window.get()))
        overlay->close();
    split->back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!advertPage);
    QCOMPARE(split->pageCount(), 1);
    QCOMPARE(split->topPage()->objectName(), QStringLiteral("tabView0"));
    // The page table is shared by the whole program, so the test's page is taken out again.
    GoSplitRouters::clearRegistrations();
}

QTEST_MAIN(TestIndexPage)
#include "test_index_page.moc"
