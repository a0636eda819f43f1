/*
 * Runs the series page against a server that the test itself starts, and checks prices, the
 * episode grid, purchases, reloads and failed loads. The server, the settings and image boxes and
 * the worker pool are made once, while the window, its split view and the overlay layer are made
 * anew for every case. A typical case signs a buyer in, opens a series, clicks a cell or button
 * and then compares the dialog text, the recorded routes, the stored balance and the server's log.
 * Signing in must come before opening, since the dialogs depend on the buyer's balance and
 * discount. Both helpers that load a page give null on a timeout, which the cases check first.
 */
#include "net_test_support.h"

#include "core/series_routes.h"
#include "home/detail/detail_rules.h"
#include "home/episode_cell.h"
#include "home/home_series_page.h"
#include "home/series_pricing.h"
#include "lists/paged_list_widget.h"
#include "overlays/dialog_overlay.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "page/split_view.h"
#include "store/base_store.h"
#include "store/vexa_token.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

using namespace NetTest;

namespace {

// Request paths under which the server's log is searched; a case counts the entries to prove that
// a request was sent once or not at all.
constexpr const char* kUnlock = "/api/contents/unlockEpisode";
constexpr const char* kUnlockAll = "/api/contents/unlockSkits";
constexpr const char* kComments = "/api/contents/list_comments_v1";

// Gives the bare text of a JSON string and the dumped form of other values, so an id compares the
// same whether it was sent as 7 or as "7".
QString str(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>())
                         : QString::fromStdString(v.dump());
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot it is named after, and init and cleanup run around every row,
// so rows share no window.
class TestSeriesPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        // One line is enough, and its address at index 0 becomes the app's current line below.
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()));
        m_imageBox = KvBox::open(m_dir.path(), QStringLiteral("vexabox_ImageCache"),
                                 KvBox::OnCorrupt::RebuildEmpty);
        // The global holds a bare pointer while m_imageBox keeps ownership, which is why
        // cleanupTestCase sets it back to null.
        AppGlobal::imageCacheBox = m_imageBox.get();
        // Screen and design get the same size as the window made in init. A case that changes the
        // screen size has to put this one back.
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
    }

    void cleanupTestCase() {
        // The overlay layer and the globals outlive this object, so they let go of the window and
        // the boxes before those are destroyed.
        OverlayLayer::instance().install(nullptr);
        AppGlobal::imageCacheBox = nullptr;
        AppGlobal::settingsBox = nullptr;
        AppGlobal::userToken.clear();
        m_server.reset();
    }

    void init() {
        Utils::resetHooks();
        m_routes.clear();
        // Records the route in place of opening a page, so a case can count the jumps and compare
        // their text. It is set after the reset above, which would otherwise drop it.
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
        // Cases compare exact numbers of log entries, so requests of an earlier case must not be
        // counted.
        m_server->log().clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        // A page at the bottom of the stack, so that something remains when the series page leaves
        // by itself, as in failedLoads.
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Overlays are closed and detached while their window still exists, and the window goes next,
    // taking the split view with it. The hooks are reset last because the route hook captures this
    // object.
    void cleanup() {
        OverlayLayer::instance().closeAll();
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        // Objects given to deleteLater wait for an event loop; sending their events here destroys
        // them now, and not in the middle of the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server->faults().clearAll();
        Utils::resetHooks();
    }

    // What is charged, shown and named, in whole numbers; "-" marks a price that is refused.
    void pricing_data() {
        // The price as JSON text, parsed by pricing(). An empty text means that the entry has no
        // such key, and a charge of -1 means that the price must be refused.
        QTest::addColumn<QString>("coins");
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("charged");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20, no discount") << "20" << qint64(0) << qint64(20) << "20";
        // 15 * 85 is 1275 hundredths, or 12.75 coins. The charge is rounded up to 13, while the
        // shown price is rounded half up to 12.8, so the two differ on purpose.
        QTest::newRow("15 at 85") << "15" << qint64(85) << qint64(13) << "12.8";
        QTest::newRow("45 at 85") << "45" << qint64(85) << qint64(39) << "38.3";
        QTest::newRow("100 at 90") << "100" << qint64(90) << qint64(90) << "90.0";
        // Here the product is a whole number of coins and must not gain one by rounding up: 14 *
        // 50 is 700 hundredths, which charges 7 and not 8.
        QTest::newRow("14 at 50") << "14" << qint64(50) << qint64(7) << "7.0";
        QTest::newRow("28 at 25") << "28" << qint64(25) << qint64(7) << "7.0";
        QTest::newRow("110 at 90") << "110" << qint64(90) << qint64(99) << "99.0";
        QTest::newRow("56 at 75") << "56" << qint64(75) << qint64(42) << "42.0";
        // Five hundredths of a coin show as 0.1 and four as 0.0, yet both charge a full coin,
        // because the charge goes up from any remainder.
        QTest::newRow("1 at 5, half up") << "1" << qint64(5) << qint64(1) << "0.1";
        QTest::newRow("1 at 4") << "1" << qint64(4) << qint64(1) << "0.0";
        // With a discount the shown price keeps one decimal even for zero; without one it is the
        // plain whole number, as in the next row.
        QTest::newRow("0 coins") << "0" << qint64(85) << qint64(0) << "0.0";
        // A missing or null price counts as 0 and is accepted, unlike the malformed prices further
        // down.
        QTest::newRow("absent") << "" << qint64(0) << qint64(0) << "0";
        QTest::newRow("null") << "null" << qint64(0) << qint64(0) << "0";
        // Whole numbers pass in other forms too: digits in a text, and a real with nothing after
        // the point. Fractions, words, booleans and negative numbers are refused.
        QTest::newRow("digits as text") << "\"20\"" << qint64(80) << qint64(16) << "16.0";
        QTest::newRow("whole real") << "15.0" << qint64(85) << qint64(13) << "12.8";
        QTest::newRow("fraction") << "2.5" << qint64(0) << qint64(-1) << "";
        QTest::newRow("text fraction") << "\"2.5\"" << qint64(0) << qint64(-1) << "";
        QTest::newRow("words") << "\"free\"" << qint64(0) << qint64(-1) << "";
        QTest::newRow("bool") << "true" << qint64(0) << qint64(-1) << "";
        QTest::newRow("negative") << "-5" << qint64(0) << qint64(-1) << "";
    }

    void pricing() {
        QFETCH(QString, coins);
        QFETCH(qint64, discount);
        QFETCH(qint64, charged);
        QFETCH(QString, shown);
        Json entry = Json::object();
        if (!coins.isEmpty())
            entry["coins"] = Json::parse(coins.toStdString());
        const auto base = SeriesPricing::coinsOf(entry);
        // The sign of the expected charge tells whether a price should be found at all; refused
        // rows end here, having nothing to compute.
        QCOMPARE(base.has_value(), charged >= 0);
        if (!base)
            return;
        QCOMPARE(SeriesPricing::charged(*base, discount), charged);
        QCOMPARE(SeriesPricing::shownPrice(*base, discount), shown);
        // The stand-in charges what the client computes.
        QCOMPARE(qint64(SeriesRoutes::charged(*base, discount)), charged);
    }

    // Every base up to 2000 at every discount: the charge is the exact ceiling and the shown
    // tenths the exact half-up rounding.
    void pricingIsExact() {
        // The discount runs from 1 to 99, because 0 stands for no discount and has its own format
        // and row in pricing_data.
        for (qint64 base = 0; base <= 2000; ++base)
            for (qint64 d = 1; d <= 99; ++d) {
                const qint64 c = SeriesPricing::charged(base, d);
                const qint64 exact = base * d; // hundredths of a coin
                // c must be the smallest whole number that covers the product. For 15 at 85, 1300
                // covers 1275 and 1200 does not, so only 13 passes.
                QVERIFY(c * 100 >= exact && (c - 1) * 100 < exact);
                QString shown = SeriesPricing::shownPrice(base, d);
                // Removing the point turns the text into tenths, so 12.8 becomes 128. This relies
                // on exactly one decimal being shown.
                const qint64 tenths = shown.remove(u'.').toLongLong();
                // The limits are uneven so that a tie goes up: for 1275, 128 tenths lie 5 above
                // and pass, while 127 lie 5 below and fail.
                QVERIFY(tenths * 10 - exact <= 5 && exact - tenths * 10 < 5);
            }
        // The discount is a percentage of the price to pay, shown as tenths with one decimal, so
        // 85 reads 8.5 and 80 keeps its zero.
        QCOMPARE(SeriesPricing::discountText(85), QStringLiteral("8.5"));
        QCOMPARE(SeriesPricing::discountText(80), QStringLiteral("8.0"));
    }

    void showsTheGrid() {
        signIn(2001, 100, 85);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        QCOMPARE(s->findChild<QLabel*>(QStringLiteral("seriesTitle"))->text(),
                 QStringLiteral("回声 · 第一季"));
        QCOMPARE(s->title(), QStringLiteral("短剧｜悬疑"));
        QVERIFY(s->cover());
        QVERIFY(s->seriesButton());
        const auto& cells = s->cells();
        QCOMPARE(cells.size(), SeriesRoutes::kEpisodes);
        const QColor red = QColor::fromRgba(0xFFF64A52);
        const QColor grey = QColor::fromRgba(0xFFD1D1D1);
        for (EpisodeCell* c : cells) {
            // number() counts from 1, while the positions in cells() and the expectations here
            // count from 0.
            const int n = c->number() - 1;
            QCOMPARE(c->isCurrent(), n == 0);
            QCOMPARE(c->isPreview(), n == 9 || n == 11);
            QCOMPARE(c->background(), QColor::fromRgba(c->isPreview() ? 0xFFEEEEEE : 0xFFFFE6E6));
            // The first episode is current on opening, so it has the red text; it shares its
            // background with the other cells that are not previews.
            QCOMPARE(c->textColor(), n == 0           ? red
                                     : c->isPreview() ? grey
                                                      : QColor(0x1F, 0x1F, 0x1F));
        }
        // Badges on what is not bought, with the undiscounted price.
        QCOMPARE(cells[0]->badgeText(), QString());
        // The buyer has a discount of 85, under which 15 coins would show as 12.8, but the badge
        // keeps the full price.
        QCOMPARE(cells[1]->badgeText(), QStringLiteral("15金币"));
        QCOMPARE(cells[3]->badgeText(), QStringLiteral("20金币"));
        QCOMPARE(cells[4]->badgeText(), QStringLiteral("15金币"));
        // Cells 5 and 6 are bought already, so they have no badge.
        QCOMPARE(cells[5]->badgeText(), QString());
        QCOMPARE(cells[6]->badgeText(), QString());
        // This entry has no price, which counts as 0 and still gets a badge, since the episode is
        // not bought.
        QCOMPARE(cells[10]->badgeText(), QStringLiteral("0金币"));
        s->ensureVisible(cells.last(), 150);
        shot(QStringLiteral("series_grid.png"));
    }

    // Ten cells a row share the column's width, 15 units apart across and down, each as high as
    // 37/46 of its width, at the window's first size and at a larger one.
    void gridSpansTheColumn_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1138 x 761") << QSize(1138, 761);
        QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    }

    void gridSpansTheColumn() {
        QFETCH(QSize, window);
        // Set before the page is opened, so that its sizes are worked out for the larger screen
        // from the start.
        ScreenScaler::instance().setScreenSize(QSizeF(window));
        // A failed check returns from the slot at once; the guard restores the first size on that
        // path too, so later cases keep their geometry.
        const auto scale =
            qScopeGuard([] { ScreenScaler::instance().setScreenSize(QSizeF(1138, 761)); });
        m_window->resize(window);
        m_split->resize(window);
        signIn(2001, 100, 85);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        const auto& cells = s->cells();
        QVERIFY(cells.size() > 10);
        auto* grid = s->findChild<QWidget*>(QStringLiteral("episodeGrid"));
        QVERIFY(grid);
        const int gap = DesktopExtension::wi(15);
        // The expected width comes from another part of the page: the header of the comments, less
        // a scaled margin of 13 on either side.
        const int column = s->commentsBox()->header()->width() - 2 * DesktopExtension::wi(13);
        QVERIFY2(std::abs(grid->width() - column) <= 1,
                 qPrintable(QStringLiteral("%1 / %2").arg(grid->width()).arg(column)));
        // Maps a cell into the grid's coordinates, so positions compare whatever widgets lie
        // between the two.
        const auto box = [grid](EpisodeCell* c) {
            return QRect(c->mapTo(grid, QPoint()), c->size());
        };
        QCOMPARE(box(cells[0]).left(), 0);
        // QRect::right() is the last column inside the rectangle, one less than left plus width,
        // hence the extra 1 here and in the gap checks below.
        QVERIFY(std::abs(box(cells[9]).right() - (grid->width() - 1)) <= 1);
        for (int i = 0; i < 10; ++i) {
            const QRect r = box(cells[i]);
            // A cell 92 wide should be 74 high. The tolerance of 1 allows for sizes cut to whole
            // pixels.
            QVERIFY2(std::abs(r.height() - r.width() * 37.0 / 46) <= 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
            // Ten cells in a row have nine gaps between them. With a column of 1055 and gaps of
            // 15, that leaves 920, or 92 a cell.
            QVERIFY(std::abs(r.width() - (column - 9 * gap) / 10.0) <= 1);
            if (i > 0)
                QVERIFY(std::abs(r.left() - box(cells[i - 1]).right() - 1 - gap) <= 1);
        }
        // The eleventh cell starts the second row at the left edge.
        QCOMPARE(box(cells[10]).left(), 0);
        QVERIFY(std::abs(box(cells[10]).top() - box(cells[0]).bottom() - 1 - gap) <= 1);
    }

    // 15 coins at 85 with 100: the dialog shows 12.8 and 8.5, the purchase sends the episode,
    // the player opens after the reply, and the store keeps 87.
    void buyOneEpisode() {
        signIn(2002, 100, 85);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        s->ensureVisible(s->cells().last(), 150);
        QTest::mouseClick(s->cells()[1], Qt::LeftButton);
        // Checked without waiting: the tap selects the cell and puts up the dialog before
        // mouseClick returns.
        QVERIFY(s->cells()[1]->isCurrent());
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        // The dialog names the rounded price of 12.8, though 13 coins are taken when the purchase
        // goes through.
        QCOMPARE(line(dialog),
                 QStringLiteral("您当前为年度会员，享受8.5折优惠，本次购买需消耗12.8金币，"
                                "当前余额100金币"));
        shot(QStringLiteral("series_purchase.png"));
        dialog->confirm();
        // The request leaves in the background, so its arrival at the server is awaited.
        QTRY_COMPARE(m_server->log().entriesFor(kUnlock).size(), size_t(1));
        QCOMPARE(str(m_server->log().entriesFor(kUnlock)[0]["params"]["episode_id"]),
                 QString::number(SeriesRoutes::kFirstEpisode + 1));
        QTRY_COMPARE(m_routes.size(), 1);
        QVERIFY(m_routes[0].startsWith(QStringLiteral("/homeplayerpage/http")));
        // The address of the video is percent-encoded so that its slashes do not cut the route,
        // and %23%23%23 is the encoded form of ### in the third part.
        QVERIFY(m_routes[0].endsWith(QStringLiteral("%2Fvideo%2Fdemo.mp4/19101%23%23%231")));
        // 100 less the charge of 13 leaves 87, both in the client's store and, two lines on, in
        // the server's own record of the buyer.
        QCOMPARE(BaseStore::instance().user()->money, qint64(87));
        QCOMPARE(s->cells()[1]->badgeText(), QString());
        QCOMPARE(m_server->users().byUid(2002)->value("money", 0LL), 87LL);
        // Now bought, a tap plays it at once.
        QTest::mouseClick(s->cover(), Qt::LeftButton);
        // No request is needed for a bought episode, so the second route is there as soon as the
        // click returns.
        QCOMPARE(m_routes.size(), 2);
        QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
    }

    void tooLittleBalanceLeadsToTheCoinCentre() {
        // The episode costs 15 at 85, a charge of 13, so a balance of 12 is one coin short.
        signIn(2003, 12, 85);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        QTest::mouseClick(s->cells()[1], Qt::LeftButton);
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        QCOMPARE(line(dialog), QStringLiteral("可用金币不足，请前往充值，当前余额12金币"));
        shot(QStringLiteral("series_insufficient.png"));
        dialog->confirm();
        QCOMPARE(m_routes, QStringList{QStringLiteral("/minegoldcenterpage")});
        // Nothing can be awaited for a request that should not come; the pause gives a wrong one
        // time to reach the log.
        QTest::qWait(100);
        QVERIFY(m_server->log().entriesFor(kUnlock).empty());
    }

    // What a tap on each kind of cell does, without a discount and with 30 coins.
    void taps_data() {
        // The index of the tapped cell, whether the tap makes it current, and what follows: a
        // route, a toast, nothing, or the start of the dialog's text.
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("selects");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("free, with its address") << 0 << true << "player";
        QTest::newRow("bought, with its address") << 5 << true << "player";
        // A balance equal to the price is enough: the dialog offers the purchase and does not
        // speak of too few coins.
        QTest::newRow("bought, without an address: 30, all of the balance")
            << 6 << true << "本次购买需消耗30金币，";
        QTest::newRow("20 coins as text") << 3 << true << "本次购买需消耗20金币，";
        QTest::newRow("without a price") << 10 << true << "本次购买需消耗0金币，";
        // A preview cell ignores the tap altogether, so the first episode stays current and no
        // overlay appears.
        QTest::newRow("preview") << 9 << false << "";
        // The cell is selected although its price is refused; the refusal shows as a toast in
        // place of the dialog.
        QTest::newRow("not a whole price") << 7 << true << "toast";
    }

    void taps() {
        QFETCH(int, cell);
        QFETCH(bool, selects);
        QFETCH(QString, outcome);
        // Static, so that it counts on over the rows. Each row gets a fresh buyer with 30 coins,
        // and the numbers from 2101 on do not meet those of the other cases.
        static long long uid = 2100;
        signIn(++uid, 30, 0);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        // Counts how often the section was built. A selecting tap builds it once more, even on
        // cell 0, which is current already, and a preview tap not at all.
        const int builds = s->sectionBuilds();
        QTest::mouseClick(s->cells()[cell], Qt::LeftButton);
        // The id less the first id gives the position in the list; it stays 0 when the tap selects
        // nothing.
        QCOMPARE(DetailRules::integer(*s->curEpisode(), "id") - SeriesRoutes::kFirstEpisode,
                 qint64(selects ? cell : 0));
        QCOMPARE(s->sectionBuilds(), builds + (selects ? 1 : 0));
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        if (outcome == QStringLiteral("player")) {
            QCOMPARE(m_routes.size(), 1);
            QCOMPARE(m_routes[0], s->playerRoute());
            QVERIFY(!dialog);
        } else if (outcome == QStringLiteral("toast")) {
            QVERIFY(!dialog);
            QVERIFY(OverlayLayer::instance().toastCount() > 0);
        } else if (outcome.isEmpty()) {
            QVERIFY(!dialog);
            QVERIFY(m_routes.isEmpty());
        } else {
            QVERIFY(dialog);
            QVERIFY2(line(dialog).startsWith(outcome), qPrintable(line(dialog)));
        }
    }

    void wholeSeriesPurchaseReloadsTheSeriesOnly() {
        signIn(2004, 100, 85);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        // Makes the third episode current, so that the check after the reload can tell keeping the
        // selection from falling back to the first.
        QTest::mouseClick(s->cells()[2], Qt::LeftButton);
        OverlayLayer::instance().topDialog()->cancel();
        // A cancelled dialog does not have to be gone at once, and the next one is read through
        // topDialog, so its end is awaited.
        QTRY_COMPARE(OverlayLayer::instance().dialogCount(), 0);
        QVERIFY(s->seriesButton());
        QTest::mouseClick(s->seriesButton(), Qt::LeftButton);
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        QCOMPARE(line(dialog),
                 QStringLiteral("您当前为年度会员，享受8.5折优惠，本次购买需消耗85.0金币，"
                                "当前余额100金币"));
        // Taken before the purchase; the same count afterwards proves that the reload left the
        // comments alone.
        const size_t comments = m_server->log().entriesFor(kComments).size();
        dialog->confirm();
        QTRY_COMPARE(m_server->log().entriesFor(kUnlockAll).size(), size_t(1));
        // The button vanishes only when the reloaded series is shown, so this wait also covers the
        // reload.
        QTRY_VERIFY(!s->seriesButton());
        // The whole series costs 100 coins, which at 85 makes 85 and leaves 15.
        QCOMPARE(BaseStore::instance().user()->money, qint64(15));
        QCOMPARE(m_server->log().entriesFor(kComments).size(), comments);
        // The current episode is kept by its id over the reload, and now plays.
        QCOMPARE(DetailRules::integer(*s->curEpisode(), "id"), SeriesRoutes::kFirstEpisode + 2);
        QVERIFY(s->cells()[2]->isCurrent());
        QCOMPARE(s->cells()[2]->badgeText(), QString());
        QTest::mouseClick(s->cover(), Qt::LeftButton);
        // One route in all, from the tap on the cover: buying the whole series does not open the
        // player by itself.
        QCOMPARE(m_routes.size(), 1);
    }

    // A reload whose list lacks the current episode selects the first.
    void reloadWithoutTheCurrentEpisode() {
        signIn(2005, 100, 0);
        HomeSeriesState* s = open(SeriesRoutes::kSeries);
        QVERIFY(s);
        // The fourth episode becomes current; it is the last of the four that the changed reply
        // leaves out.
        QTest::mouseClick(s->cells()[3], Qt::LeftButton);
        OverlayLayer::instance().topDialog()->cancel();
        QTRY_COMPARE(OverlayLayer::instance().dialogCount(), 0);
        const auto original = m_server->routes().find("/api/contents/skits");
        QVERIFY(original);
        // A copy, because add() below puts another handler under the same path, and this one is
        // still called by the wrapper and put back later.
        const RouteTable::Handler handler = *original;
        m_server->routes().add("/api/contents/skits", [handler](const RouteTable::Request& r) {
            RouteTable::Reply reply = handler(r);
            Json& data = reply.envelope["data"];
            Json& list = data["skits"]["list"];
            // Drops the first four entries from the real reply, so the list now begins with the
            // first id plus 4.
            list.erase(list.begin(), list.begin() + 4);
            return reply;
        });
        const int builds = s->sectionBuilds();
        s->refresh();
        // The reload runs in the background; a higher build count shows that the new list has
        // reached the page.
        QTRY_VERIFY(s->sectionBuilds() > builds);
        m_server->routes().add("/api/contents/skits", handler);
        QCOMPARE(DetailRules::integer(*s->curEpisode(), "id"), SeriesRoutes::kFirstEpisode + 4);
        QVERIFY(s->cells()[0]->isCurrent());
    }

    void seriesWithoutEpisodes_data() {
        QTest::addColumn<long long>("cid");
        QTest::newRow("empty list") << SeriesRoutes::kSeriesEmpty;
        QTest::newRow("no list") << SeriesRoutes::kSeriesNoList;
    }

    void seriesWithoutEpisodes() {
        QFETCH(long long, cid);
        signIn(2006, 100, 0);
        HomeSeriesState* s = open(cid);
        QVERIFY(s);
        QVERIFY(!s->curEpisode());
        QVERIFY(!s->cover());
        QVERIFY(s->cells().isEmpty());
        QVERIFY(!s->findChild<QWidget*>(QStringLiteral("episodeGrid")));
        // Called directly, since there is no cell or cover to click. Both must return quietly
        // without an episode, with no dialog and no request.
        s->unlockEpisode();
        s->buyMovie(0);
        QVERIFY(s->playerRoute().isEmpty());
        QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
        QTest::qWait(100);
        QVERIFY(m_server->log().entriesFor(kUnlock).empty());
    }

    void boughtClosedSeriesHasNoButtonOrBadges() {
        signIn(2007, 100, 0);
        HomeSeriesState* s = open(SeriesRoutes::kSeriesBought);
        QVERIFY(s);
        QVERIFY(!s->seriesButton());
        for (EpisodeCell* c : s->cells())
            QCOMPARE(c->badgeText(), QString());
    }

    void failedLoads() {
        // push() is used here and not open(), which waits for a built section that these series do
        // not get.
        auto* refused = push(SeriesRoutes::kSeriesRefused);
        QVERIFY(refused);
        QTRY_VERIFY(toastShown(QStringLiteral("该剧集已下架")));
        // The refused page leaves the stack by itself. Its pointer is only compared and not
        // followed, as the page may be destroyed by then.
        QTRY_VERIFY_WITH_TIMEOUT(m_split->topPage() != refused, 5000);
        auto* page = push(SeriesRoutes::kSeriesNoData);
        auto* s = page ? qobject_cast<HomeSeriesState*>(page->state()) : nullptr;
        QVERIFY(s);
        // An answer without data keeps the page open and switches its middle part to index 1, in
        // contrast to the refusal above.
        QTRY_VERIFY(s->isNetError());
        QCOMPARE(s->middle()->currentIndex(), 1);
    }

private:
    // A buyer of its own, so that no case sees another's purchases.
    void signIn(long long uid, qint64 money, qint64 discount) {
        // An existing buyer is left as is, so the money and discount given here count only at the
        // first sign-in. Rows that share a number, such as 2001, therefore must not buy anything.
        if (!m_server->users().byUid(uid))
            m_server->users().add({{"uid", uid},
                                   {"aff", uid},
                                   {"username", "buyer" + std::to_string(uid)},
                                   {"money", money},
                                   {"skits_discount", discount},
                                   {"vip_str", "年度会员"}});
        // The session comes first: its token is written to the settings box and then used to read
        // the user back, so the client's store starts with the server's balance.
        AppGlobal::userToken = q(m_server->users().startSession(uid));
        QVERIFY(VexaToken::write(m_box.get(), AppGlobal::userToken));
        const auto user =
            UserModel::fromJson(m_server->users().byToken(AppGlobal::userToken.toStdString()));
        QVERIFY(user);
        BaseStore::instance().setUser(*user);
    }

    // Reads the price line from a property holding its plain text. Without such a label it gives
    // an empty text, so a comparison fails and nothing crashes.
    static QString line(DialogOverlay* dialog) {
        auto* l = dialog->findChild<QLabel*>(QStringLiteral("priceLine"));
        return l ? l->property("plainText").toString() : QString();
    }

    // Looks for an exact text among the toasts now shown; it does not wait, so the caller polls
    // it.
    static bool toastShown(const QString& text) {
        for (ToastBox* t : OverlayLayer::instance().toasts())
            if (t->text() == text)
                return true;
        return false;
    }

    // With ORVANE_SERIES_SHOTS=DIR (and a real display), a picture of the window.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("ORVANE_SERIES_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(1500);
        // A failed QVERIFY returns from this helper alone. The case is marked as failed, but its
        // remaining lines still run.
        QVERIFY(m_window->grab().save(QDir(dir).filePath(name)));
    }

    // Shows the page and waits up to 5 seconds for its state, which does not exist right after the
    // constructor. It says nothing about loading, so pages that fail to load can be pushed too.
    BaseWidget* push(long long cid) {
        auto* page = new HomeSeriesPage(QString::number(cid));
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        return page->state() ? page : nullptr;
    }

    // Goes on from push() until loading has ended and the section is built. The short pause at the
    // end lets pending layout work finish, since cases click on cells and measure them.
    HomeSeriesState* open(long long cid) {
        BaseWidget* page = push(cid);
        if (!page)
            return nullptr;
        auto* s = qobject_cast<HomeSeriesState*>(page->state());
        if (!s || !QTest::qWaitFor([s] { return !s->isLoading() && s->section(); }, 10000))
            return nullptr;
        QCoreApplication::processEvents();
        QTest::qWait(50);
        return s;
    }

    std::unique_ptr<StandinServer> m_server;
    // Declared before the boxes, so it is destroyed after them and the directory is removed once
    // they are closed.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<KvBox> m_imageBox;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt's parent link, so it is valid only between init and cleanup.
    SplitView* m_split = nullptr;
    QStringList m_routes;
};

QTEST_MAIN(TestSeriesPage)
#include "test_series_page.moc"
