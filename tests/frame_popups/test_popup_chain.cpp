#include "api/home_api.h"
#include "images/netimage_tool.h"
#include "net/http_client.h"
#include "net/network_http.h"
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "routing/go_split_routers.h"
#include "shell/app_startup.h"
#include "shell/popup_chain.h"
#include "shell/update_sysalert.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "util/utils_hooks.h"
#include "widgets/pill_button.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>

#include <limits>

using namespace NetTest;

namespace {

constexpr const char* kReport = "/api/home/click_report";

// Labels may hold rich text, so the markup is removed before the comparison with the plain message
// from the server.
QString plainText(const QLabel* label) {
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText().trimmed();
}

} // namespace

class TestPopupChain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void versionComparison_data();
    void versionComparison();
    void advertRoute_data();
    void advertRoute();
    void textLines_data();
    void textLines();

    void closingWalksTheWholeChain();
    void tappedAdvertsReportAndOpen();
    void updateButtonOpensThePackageAndEndsTheChain();
    void currentVersionStartsWithTheAdverts();
    void noAdvertsMeansNoAnnouncement();
    void advertPopupGeometryAndBackdrop();
    void advertSizesStayInsideTheWindow_data();
    void advertSizesStayInsideTheWindow();
    void announcementClosesOnlyOnItsBackdrop();
    void backUnderAPopupLeavesThePage();

private:
    // Null both when nothing is open and when more than one alert is, so a test that uses it also
    // requires that alerts do not pile up.
    AlertOverlay* top() const;
    QString topName() const;
    void click(const char* name);
    size_t reportsLogged() const { return m_server->log().entriesFor(kReport).size(); }

    std::unique_ptr<StandinServer> m_server;
    // Declared before the box, so the box is destroyed first and its directory is removed
    // afterwards.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_window;
    // The shell and the split view are children of m_window. These plain pointers are dead once
    // cleanup() resets it, until init() sets them again.
    QWidget* m_shell = nullptr;
    SplitView* m_split = nullptr;
    // Filled once by initTestCase(). Tests change copies only, since a change here would leak into
    // the tests that run later.
    ConfigModel m_config;
    QList<QUrl> m_opened;
    QStringList m_toasts;
};

void TestPopupChain::initTestCase() {
    QVERIFY(Utils::loadJSON());
    StandinServer::Options options;
    options.lines = 1;
    m_server = startServer(options);
    QVERIFY(m_server);
    m_box = openSettingsBox(m_dir);
    QVERIFY(m_box);
    AppGlobal::currentLine = q(m_server->lineUrl(0));

    // Set for every outcome, even an empty reply, so a failed request shows up at once in the
    // checks below instead of as a ten second timeout.
    bool replied = false;
    QObject context;
    reqConfig(&context, [&](std::optional<ResponseModel<ConfigModel>> reply) {
        replied = true;
        if (reply && reply->status == 1)
            m_config = reply->data;
    });
    QTRY_VERIFY_WITH_TIMEOUT(replied, 10000);
    QVERIFY(m_config.versionMsg);
    // The tests depend on this content: the walk through the chain names both adverts by index.
    QCOMPARE(m_config.pop_ads.size(), 2);
    QCOMPARE(m_config.versionMsg->mstatus, 1);
}

void TestPopupChain::init() {
    // The real click report and the real router; only the system browser is a double.
    Utils::resetHooks();
    m_opened.clear();
    m_toasts.clear();
    // Returning true tells the caller that the address was opened, though it is only recorded.
    Utils::hooks().openExternal = [this](const QUrl& url) {
        m_opened << url;
        return true;
    };
    Utils::hooks().showText = [this](const QString& text) { m_toasts << text; };
    GoSplitRouters::clearRegistrations();
    // The second advert leads to this page. The object name lets a test recognise it on top of the
    // split view.
    GoSplitRouters::registerPage(QStringLiteral("minevipcenterpage"), [](const QStringList&) {
        auto* page = new QLabel(QStringLiteral("vip"));
        page->setObjectName(QStringLiteral("vipPage"));
        return page;
    });
    m_server->log().clear();
    AppGlobal::appinfo = identity();
    // The own version the chain compares with. 1.3.9 is old enough for the update notice, and one
    // test overwrites it, so it is set again each time.
    AppGlobal::appinfo[2].second = QStringLiteral("1.3.9");

    // The shell holds the split view; the chain is given the shell, above the split view.
    m_window = std::make_unique<QWidget>();
    m_window->resize(1138, 761);
    m_shell = new QWidget(m_window.get());
    // The shell and the split view are in no layout, so each gets its size by hand.
    m_shell->resize(1138, 761);
    m_split = new SplitView(m_shell);
    m_split->resize(1138, 761);
    m_split->push(new QLabel(QStringLiteral("tab")));
    OverlayLayer::instance().install(m_window.get());
    m_window->show();
    // Clicks and geometry checks need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPopupChain::cleanup() {
    // The order matters: alerts are closed while their window exists, then the layer lets go of
    // the window, and only then is it destroyed. The pending deletions are run at the end so
    // nothing is carried into the next test.
    for (AlertOverlay* overlay : AlertOverlay::openOn(m_window.get()))
        overlay->close();
    OverlayLayer::instance().closeAll();
    OverlayLayer::instance().install(nullptr);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The hooks capture this object, so they must not stay in place after the tests.
    Utils::resetHooks();
}

void TestPopupChain::cleanupTestCase() {
    // The global is cleared before the box it may point to is destroyed along with this object.
    // Connections are closed and given a moment to finish before the server goes away.
    AppGlobal::settingsBox = nullptr;
    NetworkHttp::_apiDio().closeConnections();
    QTest::qWait(50);
    m_server.reset();
}

AlertOverlay* TestPopupChain::top() const {
    const QList<AlertOverlay*> open = AlertOverlay::openOn(m_window.get());
    return open.size() == 1 ? open.first() : nullptr;
}

// Gives "none" or "several" rather than failing, so a comparison prints what was wrong. "several"
// would show a chain that opened its next alert without closing the last.
QString TestPopupChain::topName() const {
    const QList<AlertOverlay*> open = AlertOverlay::openOn(m_window.get());
    if (open.isEmpty())
        return QStringLiteral("none");
    if (open.size() > 1)
        return QStringLiteral("several");
    return open.first()->content()->objectName();
}

// A failed check here leaves only this function, not the calling test, which goes on to its next
// line with the failure already recorded. The target must be visible, so a button that exists but
// is hidden does not pass.
void TestPopupChain::click(const char* name) {
    AlertOverlay* overlay = top();
    QVERIFY(overlay);
    auto* target = overlay->findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(target, name);
    QVERIFY2(target->isVisible(), name);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // Runs pending deleteLater() calls now; without a return to the event loop the closed alert
    // would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Parts are compared as numbers, not as text: 1.4.10 is newer than 1.4.9 because 10 is greater
// than 9, though as text it would sort before it. Missing parts count as zero, so 1.4 equals
// 1.4.0. A version that is empty, has an empty part or contains letters gives false, so malformed
// data never brings up a notice.
void TestPopupChain::versionComparison_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("newer");
    QTest::newRow("patch up") << "1.4.2"
                              << "1.4.0" << true;
    QTest::newRow("same") << "1.4.0"
                          << "1.4.0" << false;
    QTest::newRow("older") << "1.3.9"
                           << "1.4.0" << false;
    QTest::newRow("two-digit part is older") << "1.5.0"
                                             << "1.4.10" << true;
    QTest::newRow("two-digit part is newer") << "1.4.10"
                                             << "1.4.9" << true;
    QTest::newRow("1.4.10 below 1.5.0") << "1.4.10"
                                        << "1.5.0" << false;
    QTest::newRow("extra part") << "1.4.0.1"
                                << "1.4.0" << true;
    QTest::newRow("missing part is zero") << "1.4"
                                          << "1.4.0" << false;
    QTest::newRow("major wins") << "2.0.0"
                                << "1.99.99" << true;
    QTest::newRow("letters never newer") << "1.5.0-beta"
                                         << "1.4.0" << false;
    QTest::newRow("empty remote") << ""
                                  << "1.4.0" << false;
    QTest::newRow("empty own") << "1.4.0"
                               << "" << false;
    QTest::newRow("empty part") << "1..5"
                                << "1.4.0" << false;
}

void TestPopupChain::versionComparison() {
    QFETCH(QString, remote);
    QFETCH(QString, own);
    QFETCH(bool, newer);
    QCOMPARE(PopupChain::isNewer(remote, own), newer);
}

// The page name comes before the double question mark, and the value of each key after it becomes
// one piece of the path. The keys themselves are dropped, so the order of the pieces is what
// carries the meaning.
void TestPopupChain::advertRoute_data() {
    QTest::addColumn<QString>("urlStr");
    QTest::addColumn<QString>("route");
    QTest::newRow("page name only") << "minevipcenterpage"
                                    << "/minevipcenterpage";
    // Decoding the value would bring back the slashes of the address and split it into several
    // pieces.
    QTest::newRow("web stays encoded") << "web??url=https%3A%2F%2Fa.example%2Fp%3Fq%3D1"
                                       << "/web/https%3A%2F%2Fa.example%2Fp%3Fq%3D1";
    QTest::newRow("pair and piece without value") << "homelabelpage??id=7&flag"
                                                  << "/homelabelpage/7/null";
    QTest::newRow("values not decoded") << "homesearchpage??kw=%E7%8C%AB"
                                        << "/homesearchpage/%E7%8C%AB";
    // The second a replaces the value 1 but keeps the first position, so the pieces are 3 and then
    // 2, not 2 and then 3.
    QTest::newRow("repeated key keeps its place") << "p??a=1&b=2&a=3"
                                                  << "/p/3/2";
    QTest::newRow("empty after separator") << "p??"
                                           << "/p";
}

void TestPopupChain::advertRoute() {
    QFETCH(QString, urlStr);
    QFETCH(QString, route);
    QCOMPARE(PopupChain::routeOf(urlStr), route);
}

void TestPopupChain::textLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two marks, three lines") << "a#b#c" << QStringList{"a", "b", "c"};
    QTest::newRow("one line") << "新版本" << QStringList{"新版本"};
    // Splitting an empty string in Qt gives a list with one empty entry, so the missing text needs
    // its own case to give no lines.
    QTest::newRow("missing text") << QString() << QStringList{};
}

void TestPopupChain::textLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(UpdateSysAlert::textLines(text), lines);
}

// Closes every alert in turn: update notice, first advert, second advert, announcement, then
// nothing. Each step checks that the next alert is already open when the click returns.
void TestPopupChain::closingWalksTheWholeChain() {
    PopupChain::run(m_shell, m_config);
    QCOMPARE(topName(), QStringLiteral("updateAlert"));
    auto* title = top()->findChild<QLabel*>(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(title->text(), Utils::txt(QStringLiteral("fxxbb")));
    // The site link leaves the notice open.
    click("officialSite");
    QCOMPARE(topName(), QStringLiteral("updateAlert"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl(m_config.config->office_site)});

    click("later");
    QCOMPARE(topName(), QStringLiteral("advertAlert"));
    QCOMPARE(top()->findChild<NetImageTool*>(QStringLiteral("advertImage"))->url(),
             m_config.pop_ads.at(0).img_url);
    click("close");
    QCOMPARE(topName(), QStringLiteral("advertAlert"));
    QCOMPARE(top()->findChild<NetImageTool*>(QStringLiteral("advertImage"))->url(),
             m_config.pop_ads.at(1).img_url);
    click("close");
    QCOMPARE(topName(), QStringLiteral("announceAlert"));
    const QList<QLabel*> labels =
        top()->findChild<QWidget*>(QStringLiteral("lines"))->findChildren<QLabel*>();
    // The message holds no # mark, so it makes one line and therefore one label.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(plainText(labels.first()), m_config.versionMsg->message);
    click("confirm");
    QCOMPARE(topName(), QStringLiteral("none"));

    // Closing reports nothing and opens nothing more.
    QTest::qWait(300);
    QCOMPARE(reportsLogged(), size_t(0));
    QCOMPARE(m_opened.size(), 1);
}

void TestPopupChain::tappedAdvertsReportAndOpen() {
    // A copy, because the first advert is turned into a web link with spaces around it to check
    // the trimming.
    ConfigModel config = m_config;
    config.pop_ads[0].url_str = QStringLiteral("  https://www.orvane.net/news/140 ");
    PopupChain::run(m_shell, config);
    click("later");
    click("picture");
    // A web advert opens its trimmed link and the chain goes on with the router advert.
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://www.orvane.net/news/140"))});
    QCOMPARE(topName(), QStringLiteral("advertAlert"));
    // Reports are sent in the background. Waiting for the first before the next click also fixes
    // their order in the log, which the indexes below rely on.
    QTRY_COMPARE_WITH_TIMEOUT(reportsLogged(), size_t(1), 10000);

    click("picture");
    // The router advert opens its page in the pane and ends the chain: no announcement.
    QCOMPARE(topName(), QStringLiteral("none"));
    QVERIFY(m_split->topPage());
    QCOMPARE(m_split->topPage()->objectName(), QStringLiteral("vipPage"));
    QTRY_COMPARE_WITH_TIMEOUT(reportsLogged(), size_t(2), 10000);
    const auto reports = m_server->log().entriesFor(kReport);
    // 201 and 202 are the ids of the two adverts, so each tap reported its own advert and not the
    // same one twice.
    QCOMPARE(reports[0]["params"]["id"], Json(201));
    QCOMPARE(reports[0]["params"]["type"], Json(1));
    QCOMPARE(reports[1]["params"]["id"], Json(202));
    QCOMPARE(reports[1]["params"]["type"], Json(1));
    QCOMPARE(m_opened.size(), 1);
    // Leaves time for an announcement that would come late.
    QTest::qWait(200);
    QCOMPARE(topName(), QStringLiteral("none"));
}

void TestPopupChain::updateButtonOpensThePackageAndEndsTheChain() {
    // Both cases share one test function, and init() runs only once for it, so the list of opened
    // addresses is cleared by hand.
    for (const bool must : {false, true}) {
        m_opened.clear();
        ConfigModel config = m_config;
        config.versionMsg->must = must ? 1 : 0;
        PopupChain::run(m_shell, config);
        QCOMPARE(topName(), QStringLiteral("updateAlert"));
        // The later button must exist exactly when must is 0.
        QCOMPARE(top()->findChild<PillButton*>(QStringLiteral("later")) != nullptr, !must);
        auto* update = top()->findChild<PillButton*>(QStringLiteral("update"));
        QVERIFY(update);
        if (must) {
            // Alone and centred in the card.
            const QWidget* card = update->parentWidget();
            const int centre = update->mapTo(card, update->rect().center()).x();
            // Two pixels are allowed for rounding: in a card 300 wide the centre may lie from 148
            // to 152.
            QVERIFY(qAbs(centre - card->width() / 2) <= 2);
        }
        // No advert may follow, although the configuration still holds two: going for the package
        // ends the chain.
        click("update");
        QCOMPARE(topName(), QStringLiteral("none"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(config.versionMsg->apk)});
    }
}

void TestPopupChain::currentVersionStartsWithTheAdverts() {
    // An own version equal to the offered one and one above it must both skip the notice.
    for (const QString& own : {QStringLiteral("1.4.0"), QStringLiteral("1.4.10")}) {
        AppGlobal::appinfo[2].second = own;
        PopupChain::run(m_shell, m_config);
        QCOMPARE(topName(), QStringLiteral("advertAlert"));
        // Closing from code must not act like the close mark. If it opened the second advert, the
        // next round would find two alerts and topName() would give "several".
        top()->close();
    }
    // Without a version notice the chain shows nothing at all.
    ConfigModel config = m_config;
    config.versionMsg.reset();
    PopupChain::run(m_shell, config);
    QCOMPARE(topName(), QStringLiteral("none"));
}

// The announcement comes only after an advert was closed, so with an empty list the chain ends at
// the update notice.
void TestPopupChain::noAdvertsMeansNoAnnouncement() {
    ConfigModel config = m_config;
    config.pop_ads.clear();
    PopupChain::run(m_shell, config);
    click("later");
    QCOMPARE(topName(), QStringLiteral("none"));
}

void TestPopupChain::advertPopupGeometryAndBackdrop() {
    using DesktopExtension::wi;
    AlertAdsModel sized = m_config.pop_ads.at(0);
    sized.width = 300;
    sized.height = 400;
    int taps = 0, cancels = 0;
    // Called directly, outside the chain, so the two counters show which action a click ran.
    UpdateSysAlert::showAvtivetysAlert(
        sized, [&] { ++taps; }, [&] { ++cancels; });
    QCOMPARE(top()->findChild<QWidget*>(QStringLiteral("picture"))->size(),
             QSize(wi(300), wi(400)));
    // A backdrop tap, outside the picture and the mark, acts as the close mark.
    QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topName(), QStringLiteral("none"));
    QCOMPARE(cancels, 1);
    QCOMPARE(taps, 0);

    // An empty object is still a valid advert. Its missing sizes must give a square of 100 design
    // units, not an empty picture.
    const auto unsized = AlertAdsModel::fromJson(Json::object());
    QVERIFY(unsized);
    UpdateSysAlert::showAvtivetysAlert(*unsized, [&] { ++taps; });
    QCOMPARE(top()->findChild<QWidget*>(QStringLiteral("picture"))->size(),
             QSize(wi(100), wi(100)));
    // Without a cancel action the backdrop still closes it.
    QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topName(), QStringLiteral("none"));
    QCOMPARE(taps, 0);
}

// Sizes past the window, and past what an int holds once scaled: the picture fills the room it
// has, never wrapping to nothing.
void TestPopupChain::advertSizesStayInsideTheWindow_data() {
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::newRow("past the window") << qint64(100000) << qint64(100000);
    // Both numbers are past 2147483647. Cut to 32 bits, 3000000000 becomes -1294967296 and
    // 2200000000 becomes -2094967296, which the checks for a positive size would catch.
    QTest::newRow("past an int when scaled") << qint64(3000000000) << qint64(2200000000);
    // Here even 64-bit arithmetic overflows as soon as the size is scaled up.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << std::numeric_limits<qint64>::max();
}

void TestPopupChain::advertSizesStayInsideTheWindow() {
    using DesktopExtension::wi;
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    AlertAdsModel huge = m_config.pop_ads.at(0);
    huge.width = width;
    huge.height = height;
    UpdateSysAlert::showAvtivetysAlert(huge, [] {});
    QWidget* picture = top()->findChild<QWidget*>(QStringLiteral("picture"));
    auto* image = top()->findChild<NetImageTool*>(QStringLiteral("advertImage"));
    QVERIFY(picture->width() <= m_window->width());
    // The column also needs the gap of 20 and the close mark of 35 below the picture, so the
    // picture may not take the full height of the window.
    QVERIFY(picture->height() + wi(20) + wi(35) <= m_window->height());
    QVERIFY(picture->width() > 0 && picture->height() > 0);
    // The picture is decoded for the box it is drawn in, not for the server's sizes.
    QCOMPARE(image->size(), picture->size());
    QCOMPARE(image->sizeHint(), picture->size());
    // The whole column, close mark included, lies inside the window.
    QWidget* closeMark = top()->findChild<QWidget*>(QStringLiteral("close"));
    const QRect mark(closeMark->mapTo(top(), QPoint()), closeMark->size());
    QVERIFY(top()->rect().contains(mark));

    // The gap between the picture and the close mark shows the backdrop and acts as it.
    const QPoint gap((mark.left() + mark.right()) / 2, mark.top() - wi(10));
    QVERIFY(top()->isBackdrop(gap));
    QTest::mouseClick(top(), Qt::LeftButton, {}, gap);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topName(), QStringLiteral("none"));
}

void TestPopupChain::announcementClosesOnlyOnItsBackdrop() {
    int closes = 0, confirms = 0;
    const QString link = QStringLiteral("https://www.orvane.net/help");
    // The # makes two lines: the first is only a web address, the second has an ftp address
    // between other words.
    UpdateSysAlert::showAnnounceAlert([&] { ++closes; }, [&] { ++confirms; },
                                      link + QStringLiteral("#详见 ftp://files.orvane.net/a 说明"));
    AlertOverlay* overlay = top();
    QVERIFY(overlay);
    const QList<QLabel*> lines =
        overlay->findChild<QWidget*>(QStringLiteral("lines"))->findChildren<QLabel*>();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0)->property("spanLinks").toStringList(), QStringList{link});

    // Taps on the picture, the card, its corners and the text leave it standing.
    QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("alertCard"));
    auto* head = overlay->findChild<LocalPNG*>();
    QVERIFY(card && head);
    // Points are in each widget's own coordinates. The ones near the edges check that corners and
    // the empty end of a line still count as part of the card.
    const QList<QPair<QWidget*, QPoint>> inside{
        {head, head->rect().center()},
        {head, QPoint(2, 2)},
        {card, QPoint(3, card->height() - 3)},
        {card, QPoint(card->width() / 2, card->height() / 2)},
        {lines.at(1), QPoint(lines.at(1)->width() - 2, lines.at(1)->height() / 2)},
    };
    for (const auto& [widget, at] : inside) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        // Without this, an alert wrongly closed by the click could still be waiting for its
        // deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(topName(), QStringLiteral("announceAlert"));
    }
    QCOMPARE(closes, 0);

    // The address in the text opens in the browser; the announcement stays.
    QLabel* linked = lines.at(0);
    // The x position is the width of the word https, which falls inside the address when the text
    // starts at the left edge.
    QTest::mouseClick(linked, Qt::LeftButton, {},
                      QPoint(linked->fontMetrics().horizontalAdvance(QStringLiteral("https")),
                             linked->height() / 2));
    QCOMPARE(m_opened, QList<QUrl>{QUrl(link)});
    QCOMPARE(topName(), QStringLiteral("announceAlert"));
    // Only web addresses are opened: the other one is refused.
    QMetaObject::invokeMethod(lines.at(1), "linkActivated",
                              Q_ARG(QString, QStringLiteral("span:0")));
    QCOMPARE(m_opened.size(), 1);

    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topName(), QStringLiteral("none"));
    // The backdrop runs the close action once and must not count as a confirmation.
    QCOMPARE(closes, 1);
    QCOMPARE(confirms, 0);
}

void TestPopupChain::backUnderAPopupLeavesThePage() {
    // A key shortcut works only in the active window, so being exposed is not enough here.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* above = new QLabel(QStringLiteral("above"));
    // A second page gives back something to leave; with one page the count could not show whether
    // back was blocked.
    m_split->push(above);
    QCOMPARE(m_split->pageCount(), 2);
    PopupChain::run(m_shell, m_config);
    QCOMPARE(topName(), QStringLiteral("updateAlert"));
    // Back is tried in three ways: the key, the mouse button on the alert, and the mouse button
    // sent straight to the page beneath it.
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QTest::mouseClick(top(), Qt::BackButton);
    QTest::mouseClick(above, Qt::BackButton);
    QCOMPARE(m_split->pageCount(), 2);
    QCOMPARE(topName(), QStringLiteral("updateAlert"));

    click("later");
    QCOMPARE(topName(), QStringLiteral("advertAlert"));
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_split->pageCount(), 2);

    top()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Catches an alert that closing the advert might have opened, so the last check really runs
    // without pop-ups.
    for (AlertOverlay* overlay : AlertOverlay::openOn(m_window.get()))
        overlay->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no pop-up left the back key works again.
    QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
    // This also shows that the key does reach the split view in this test, so the earlier counts
    // of 2 were due to the pop-up.
    QCOMPARE(m_split->pageCount(), 1);
}

QTEST_MAIN(TestPopupChain)
#include "test_popup_chain.moc"
