#include "net_test_support.h"

#include "core/series_routes.h"
#include "home/gradient_label.h"
#include "home/home_plot_page.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "page/split_view.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QThread>

using namespace NetTest;

class TestPlotPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()));
        m_imageBox = KvBox::open(m_dir.path(), QStringLiteral("vexabox_ImageCache"),
                                 KvBox::OnCorrupt::RebuildEmpty);
        AppGlobal::imageCacheBox = m_imageBox.get();
        // Screen and design size are equal, so their ratio is 1138/1138 = 1; init() gives the
        // window the same size.
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
    }

    // The global box pointers don't own anything, so they are cleared here, before the members
    // that own the boxes are destroyed.
    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        AppGlobal::imageCacheBox = nullptr;
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    void init() {
        Utils::resetHooks();
        Utils::hooks().now = [] { return QDateTime::currentDateTime(); };
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        // A plain label lies at the bottom of the stack, so a page that closes itself has
        // something beneath it.
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // The overlay was given this window as a raw pointer, so it must let go before the window
        // is destroyed. The split view dies with the window, and m_split dangles until the next
        // init().
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        // Delivers pending deleteLater() calls now, so that those objects don't live on into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server->faults().clearAll();
        Utils::resetHooks();
    }

    void showsTheTimeline() {
        HomePlotState* s = open(SeriesRoutes::kPlot);
        QVERIFY(s);
        QCOMPARE(s->title(), QStringLiteral("河岸改造：一年的时间线"));
        QVERIFY(s->loaded()->findChild<RightModuleUI*>());
        const auto entries = s->loaded()->findChildren<QWidget*>(QStringLiteral("plotEntry"));
        QCOMPARE(entries.size(), 6);
        // Only the first entry has the badge.
        const auto badges = s->loaded()->findChildren<GradientLabel*>(QStringLiteral("plotBadge"));
        QCOMPARE(badges.size(), 1);
        QCOMPARE(badges[0]->text(), Utils::txt(QStringLiteral("zx")));
        QCOMPARE(badges[0]->parentWidget(), entries[0]);
        // Dates through the relative format: an hour ago, then month and day.
        const auto dates = s->loaded()->findChildren<QLabel*>(QStringLiteral("plotDate"));
        QCOMPARE(dates.size(), 6);
        QVERIFY(!dates[0]->text().isEmpty());
        QCOMPARE(dates[0]->text(), HomePlotState::dateText(s->entries()[0]));
        QVERIFY(s->loaded()
                    ->findChild<QLabel*>(QStringLiteral("plotDesc"))
                    ->text()
                    .startsWith(QStringLiteral("从立项到开放")));
        // Saves a picture only when the variable is set. The directory must already exist, since
        // save() doesn't create it and the check would fail.
        const QString dir = qEnvironmentVariable("ORVANE_SERIES_SHOTS");
        if (!dir.isEmpty()) {
            QTest::qWait(2000);
            QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("plot.png"))));
        }
    }

    void emptyTimelines_data() {
        QTest::addColumn<long long>("cid");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty list") << SeriesRoutes::kPlotEmpty << "河岸改造：尚无进展";
        QTest::newRow("nothing but the map") << SeriesRoutes::kPlotBare << "";
    }

    // Both headings stay; the list is the no-data placeholder.
    void emptyTimelines() {
        QFETCH(long long, cid);
        QFETCH(QString, title);
        HomePlotState* s = open(cid);
        QVERIFY(s);
        QCOMPARE(s->title(), title);
        QVERIFY(s->loaded()->findChildren<QWidget*>(QStringLiteral("plotEntry")).isEmpty());
        // Each label adds 0 or 1, so the sum is 2 when both headings stand once.
        int headings = 0;
        for (QLabel* l : s->loaded()->findChildren<QLabel*>())
            headings += l->text() == Utils::txt(QStringLiteral("ovbk")) ||
                        l->text() == Utils::txt(QStringLiteral("sjml"));
        QCOMPARE(headings, 2);
        const QString desc = s->loaded()->findChild<QLabel*>(QStringLiteral("plotDesc"))->text();
        // The title column also decides the description: the row with a title must have one, the
        // row without must have an empty label. The label itself has to exist in both.
        QCOMPARE(desc.isEmpty(), title.isEmpty());
    }

    void refusedEventClosesItsPage() {
        auto* page = push(SeriesRoutes::kPlotRefused);
        QVERIFY(page);
        QTRY_VERIFY(toastShown(QStringLiteral("该专题已下线")));
        // The page may already be deleted here, so its pointer is only compared, never
        // dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(m_split->topPage() != page, 5000);
    }

    // No data: the error placeholder, whose retry keeps it in view until the answer comes.
    void noDataShowsTheRetry() {
        auto* page = push(SeriesRoutes::kPlotNoData);
        auto* s = page ? qobject_cast<HomePlotState*>(page->state()) : nullptr;
        QVERIFY(s);
        QTRY_COMPARE(s->shown(), HomePlotState::Shown::Error);
        const size_t asked = m_server->log().entriesFor("/api/contents/bigEvent").size();
        s->getData();
        // No events run between getData() and this check, so it sees what the call itself did to
        // the view, before an answer can arrive.
        QCOMPARE(s->shown(), HomePlotState::Shown::Error);
        QTRY_COMPARE(m_server->log().entriesFor("/api/contents/bigEvent").size(), asked + 1);
        // The log entry proves only that the request reached the server; this waits until the page
        // has the failure too.
        QTRY_VERIFY(s->isNetError());
        QCOMPARE(s->shown(), HomePlotState::Shown::Error);
    }

    void dates() {
        QCOMPARE(HomePlotState::dateText(Json{{"created", "not a date"}}), QString());
        QCOMPARE(HomePlotState::dateText(Json::object()), QString());
        // The text form drops the milliseconds that `old` still has, so the comparison relies on
        // the format not showing them.
        const QDateTime old = QDateTime::currentDateTime().addDays(-40);
        QCOMPARE(HomePlotState::dateText(
                     Json{{"created", old.toString("yyyy-MM-dd HH:mm:ss").toStdString()}}),
                 Utils::format(old));
    }

private:
    static bool toastShown(const QString& text) {
        for (ToastBox* t : OverlayLayer::instance().toasts())
            if (t->text() == text)
                return true;
        return false;
    }

    BaseWidget* push(long long cid) {
        auto* page = new HomePlotPage(QString::number(cid));
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        return page->state() ? page : nullptr;
    }

    // Gives null unless the page reaches Loaded; one that ends in Error uses up the full ten
    // seconds first. Tests that expect a refusal or an error therefore use push().
    HomePlotState* open(long long cid) {
        BaseWidget* page = push(cid);
        if (!page)
            return nullptr;
        auto* s = qobject_cast<HomePlotState*>(page->state());
        if (!s ||
            !QTest::qWaitFor([s] { return s->shown() == HomePlotState::Shown::Loaded; }, 10000))
            return nullptr;
        // One more pass handles events posted during the switch to Loaded, before the test reads
        // the widgets.
        QCoreApplication::processEvents();
        return s;
    }

    // Members are destroyed in reverse order, so the boxes close before m_dir removes the
    // directory that holds their files.
    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<KvBox> m_imageBox;
    std::unique_ptr<QWidget> m_window;
    SplitView* m_split = nullptr;
};

QTEST_MAIN(TestPlotPage)
#include "test_plot_page.moc"
