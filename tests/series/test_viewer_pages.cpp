/*
 * Tests the two full-page viewers, the video player and the picture gallery, inside a split view.
 * Player routes are written, split and read back to show that both addresses survive, and a video
 * is played where OpenGL works. The gallery gets its pictures and start index as an encrypted JSON
 * text; the cases open it through one helper and then drive it with keys, mouse and wheel. Server,
 * boxes and worker pool last for the whole run, while window and split view are made anew for
 * every case, with a plain label at the bottom of the stack.
 */
#include "net_test_support.h"

#include "home/gallery_view.h"
#include "home/home_player_page.h"
#include "home/home_preview_view_page.h"
#include "net/enc_decrypt.h"
#include "overlays/overlay_layer.h"
#include "page/split_view.h"
#include "player/command_controller.h"
#include "player/mpv_player.h"
#include "player/short_vlc_player.h"
#include "routing/route_string.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "util/player_route.h"
#include "util/utils_uri.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

using namespace NetTest;

namespace {

Json list(const QStringList& texts) {
    Json out = Json::array();
    for (const QString& t : texts)
        out.push_back(t.toStdString());
    return out;
}

// Builds the encrypted text that the gallery page takes. Both parts are plain Json and not checked
// here, so payloads_data can put wrong types into an otherwise proper text.
QString payload(const Json& resources, const Json& index) {
    Json map = Json::object();
    map["resources"] = resources;
    map["index"] = index;
    return EncDecrypt::encry(QString::fromStdString(map.dump()));
}

bool glAvailable() {
    // The offscreen platform cannot show an OpenGL widget, even where it can make a context.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    // Creating a context is not proof enough, so it is also made current on a surface without a
    // window; a failure at either step makes the playing test skip.
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

} // namespace

class TestViewerPages : public QObject {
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
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
        const QString img = q(m_server->filesUrl()) + QStringLiteral("/img/");
        // Three different pictures, so the counters in the cases below end in "/ 3".
        m_pictures = {img + "body/10001.jpg", img + "body/10003.jpg", img + "cover/10001.jpg"};
    }

    void cleanupTestCase() {
        // The layer and the globals outlive the test object and hold bare pointers, so they are
        // cleared before the window and boxes go.
        OverlayLayer::instance().install(nullptr);
        AppGlobal::imageCacheBox = nullptr;
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // The layer lets go of the window before it is destroyed; pages waiting in deleteLater are
        // then removed at once and do not reach into the next case.
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Written by the route helper, cut by the router, read by the page: the same two texts.
    void playerRoute_data() {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extra");
        // Holds what could break a route if left bare: slashes, a space, the signs of a query, a #
        // and letters outside ASCII.
        const QString odd = QStringLiteral("https://v.example/a b/c?x=1&y=2#名字");
        QTest::newRow("both") << "https://i.example/p.jpg" << odd << "";
        QTest::newRow("third part") << "https://i.example/p.jpg" << odd << "19101###1";
        // An empty cover must still take up its place, or the address would move to the first
        // argument.
        QTest::newRow("empty cover") << "" << odd << "0###0";
        QTest::newRow("empty cover, no third part") << "" << odd << "";
        QTest::newRow("odd cover") << odd << "https://v.example/v.mp4"
                                   << "";
    }

    void playerRoute() {
        QFETCH(QString, cover);
        QFETCH(QString, url);
        QFETCH(QString, extra);
        const auto route = RouteString::split(PlayerRoute::make(cover, url, extra));
        QVERIFY(route);
        QCOMPARE(route->name, QStringLiteral("homeplayerpage"));
        // An empty third part adds no argument, so the split gives two and not three.
        QCOMPARE(route->args.size(), extra.isEmpty() ? 2 : 3);
        QCOMPARE(PlayerRoute::readCover(route->args[0]), cover);
        QCOMPARE(PlayerRoute::readUrl(route->args[1]), url);
    }

    // Without an address the page is black, with no player and the template's bar.
    void playerPageWithoutAddress() {
        auto* page = new HomePlayerPage(PlayerRoute::readCover(QStringLiteral("-")), QString());
        m_split->push(page);
        QTRY_VERIFY(page->state());
        auto* s = qobject_cast<HomePlayerState*>(page->state());
        QVERIFY(s);
        // With an empty address no player is created, so this case needs no OpenGL.
        QVERIFY(!s->player());
        QVERIFY(s->showNav());
    }

    // Under a display with OpenGL: the stand-in's video plays in the page.
    void playerPagePlays() {
        if (!glAvailable())
            QSKIP("needs an OpenGL context: run under a display (xvfb-run)");
        const QString url = q(m_server->filesUrl()) + QStringLiteral("/video/demo.mp4");
        const auto route =
            RouteString::split(PlayerRoute::make(m_pictures[0], url, QStringLiteral("19101###1")));
        // The arguments are passed on as the router cut them; the checks below show that the page
        // itself turns them back into the two addresses.
        auto* page = new HomePlayerPage(route->args[0], route->args[1]);
        m_split->push(page);
        QTRY_VERIFY(page->state());
        auto* s = qobject_cast<HomePlayerState*>(page->state());
        QCOMPARE(page->url(), url);
        QCOMPARE(page->cover(), m_pictures[0]);
        QVERIFY(s->player());
        // Opening the video takes time, so the start of playback is polled for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->player()->playing(), 20000);
        shot(QStringLiteral("player.png"), 2500);
    }

    void galleryOpensOnItsIndex() {
        HomePreviewViewState* s = gallery(payload(list(m_pictures), 1));
        QVERIFY(s);
        QCOMPARE(s->payloadKind(), HomePreviewViewState::Payload::Valid);
        // The index counts from 0 and the counter from 1, so index 1 reads 2.
        QCOMPARE(counter(s), QStringLiteral("2 / 3"));
        GalleryView* g = s->gallery();
        // Pictures load in the background, and the rectangle is measured once this one has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!g->imageAt(1).isNull(), 10000);
        // Fitted inside the page, without cropping.
        const QRectF r = g->pictureRect(1);
        // One pixel of slack for rounding. The next check asks that the picture fill the width or
        // the height, so one that is merely small does not pass.
        QVERIFY(QRectF(g->rect()).adjusted(-1, -1, 1, 1).contains(r));
        QVERIFY(qAbs(r.width() - g->width()) < 1 || qAbs(r.height() - g->height()) < 1);
        shot(QStringLiteral("gallery.png"), 1000);
        // Forward: the counter moves once the next picture is fully in view.
        g->setPosition(1.6);
        QCOMPARE(counter(s), QStringLiteral("2 / 3"));
        g->setPosition(2);
        QCOMPARE(counter(s), QStringLiteral("3 / 3"));
        // Back: at once.
        g->setPosition(1.95);
        QCOMPARE(counter(s), QStringLiteral("2 / 3"));
        g->setPosition(2);
        QTest::keyClick(g, Qt::Key_Left);
        QTRY_COMPARE(g->position(), 1.0);
        // Two presses from position 1 end at 2, the last picture; the one too many has no effect.
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Right);
        QTRY_COMPARE(g->position(), 2.0);
        QCOMPARE(counter(s), QStringLiteral("3 / 3"));
    }

    void swipePages() {
        HomePreviewViewState* s = gallery(payload(list(m_pictures), 0));
        QVERIFY(s);
        GalleryView* g = s->gallery();
        const QPoint mid = g->rect().center();
        QTest::mousePress(g, Qt::LeftButton, {}, mid);
        // Moves 400 pixels to the left in steps of 40 with the button held, which brings in the
        // next picture.
        for (int x = 0; x <= 400; x += 40)
            QTest::mouseMove(g, mid - QPoint(x, 0));
        QTest::mouseRelease(g, Qt::LeftButton, {}, mid - QPoint(400, 0));
        QTRY_COMPARE(g->position(), 1.0);
        QCOMPARE(counter(s), QStringLiteral("2 / 3"));
        // Past the first page it bounces back.
        drag(g, mid, QPoint(400, 0));
        drag(g, mid, QPoint(400, 0));
        QTRY_COMPARE(g->position(), 0.0);
        // Sideways drags must not count as the downward one that closes the page.
        QVERIFY(m_split->topPage() == s->widget());
    }

    void tapClosesOnlyAtTheInitialScale() {
        HomePreviewViewState* s = gallery(payload(list(m_pictures), 0));
        QVERIFY(s);
        GalleryView* g = s->gallery();
        // An angle of 240 is two steps of a common mouse wheel, upwards, which zooms in.
        QWheelEvent in(QPointF(g->rect().center()), g->mapToGlobal(QPointF(g->rect().center())), {},
                       QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g, &in);
        QVERIFY(g->scale() > 1);
        QTest::mouseClick(g, Qt::LeftButton);
        // While the picture is enlarged a click leaves the page open; after setScale(1) the same
        // click closes it.
        QCOMPARE(m_split->topPage(), static_cast<QWidget*>(s->widget()));
        g->setScale(1);
        QTest::mouseClick(g, Qt::LeftButton);
        QTRY_VERIFY(m_split->topPage() != s->widget());
    }

    void downwardDragClosesOnce_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("closes");
        // Twenty moves of 5 add up to 100 and leave the page open, while moves of 6 close it.
        QTest::newRow("5 a move") << 5 << false;
        QTest::newRow("6 a move") << 6 << true;
    }

    void downwardDragClosesOnce() {
        QFETCH(int, step);
        QFETCH(bool, closes);
        // Another page under the gallery shows whether a second close would take it too.
        m_split->push(new QLabel(QStringLiteral("under")));
        // Guarded pointers, since closing may destroy the page and its view during the drag; they
        // then read as null.
        QPointer<HomePreviewViewState> s = gallery(payload(list(m_pictures), 0));
        QVERIFY(s);
        QPointer<GalleryView> g = s->gallery();
        // Starts 200 above the centre, so that the longest drag, 20 * 6 = 120, stays well inside
        // the view.
        QPoint at = g->rect().center() - QPoint(0, 200);
        QTest::mousePress(g, Qt::LeftButton, {}, at);
        // Going on after the page has begun to close is the point of the case: further moves must
        // not close another page.
        for (int n = 0; n < 20 && g; ++n) {
            at += QPoint(0, step);
            QTest::mouseMove(g, at);
        }
        if (g)
            QTest::mouseRelease(g, Qt::LeftButton, {}, at);
        QVERIFY(s);
        QCOMPARE(s->isClosing(), closes);
        QTest::qWait(50);
        const QString top =
            m_split->topPage() ? m_split->topPage()->metaObject()->className() : QString();
        QCOMPARE(top, closes ? QStringLiteral("QLabel") : QStringLiteral("HomePreviewViewPage"));
        // The class name is not enough, as the label at the bottom of the stack is a QLabel too;
        // the text tells that just one page was taken.
        if (closes)
            QCOMPARE(qobject_cast<QLabel*>(m_split->topPage())->text(), QStringLiteral("under"));
    }

    void payloads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("counter");
        const Json three = list(m_pictures);
        using P = HomePreviewViewState::Payload;
        QTest::newRow("empty") << "" << int(P::Empty) << "";
        // This text cannot be decoded at all. The next rows decode properly and fail later, on the
        // JSON or on the types in it.
        QTest::newRow("not hexadecimal") << "zz/" << int(P::Invalid) << "";
        QTest::newRow("not JSON") << EncDecrypt::encry("no json") << int(P::Invalid) << "";
        QTest::newRow("a list") << EncDecrypt::encry("[1,2]") << int(P::Invalid) << "";
        QTest::newRow("resources not a list") << payload("a.jpg", 0) << int(P::Invalid) << "";
        QTest::newRow("index a text") << payload(three, "1") << int(P::Invalid) << "";
        QTest::newRow("an address not a text")
            << payload(Json::array({1, 2}), 0) << int(P::Invalid) << "";
        // An index outside the list is moved to its nearest end and does not make the payload
        // invalid: 7 becomes the third picture and -1 the first.
        QTest::newRow("index past the end") << payload(three, 7) << int(P::Valid) << "3 / 3";
        QTest::newRow("index -1") << payload(three, -1) << int(P::Valid) << "1 / 3";
        // An empty list is valid as well. The index stays 0, so the counter reads 1 / 0.
        QTest::newRow("no pictures") << payload(Json::array(), 0) << int(P::Valid) << "1 / 0";
    }

    void payloads() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, counter);
        HomePreviewViewState* s = gallery(text);
        QVERIFY(s);
        QCOMPARE(int(s->payloadKind()), kind);
        // Needs this->, because the local value fetched above hides the function of the same name.
        QCOMPARE(this->counter(s), counter);
        QCOMPARE(bool(s->gallery()), kind == int(HomePreviewViewState::Payload::Valid));
        if (s->gallery()) {
            // Runs for the empty list too, where there is no picture to turn to. The pause lets a
            // started movement play out before the page is torn down.
            QTest::keyClick(s->gallery(), Qt::Key_Right);
            QTest::keyClick(s->gallery(), Qt::Key_Left);
            QTest::qWait(300);
        }
    }

private:
    // Presses, moves in ten even steps and releases at the end point, so a drag by 400 gives moves
    // of 40.
    static void drag(GalleryView* g, QPoint from, QPoint by) {
        QTest::mousePress(g, Qt::LeftButton, {}, from);
        for (int n = 1; n <= 10; ++n)
            QTest::mouseMove(g, from + by * n / 10);
        QTest::mouseRelease(g, Qt::LeftButton, {}, from + by);
    }

    // Gives an empty text when there is no counter label, which is also what the rows for empty
    // and invalid payloads expect.
    static QString counter(HomePreviewViewState* s) {
        auto* label = s->findChild<QLabel*>(QStringLiteral("galleryCounter"));
        return label ? label->text() : QString();
    }

    // Opens the page and waits for its state, then handles pending events so that the view has its
    // final size. Gives null on a timeout or on a state of another type.
    HomePreviewViewState* gallery(const QString& text) {
        auto* page = new HomePreviewViewPage(text);
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<HomePreviewViewState*>(page->state());
    }

    // With ORVANE_SERIES_SHOTS=DIR (and a real display), a picture of the window.
    void shot(const QString& name, int waitMs) {
        const QString dir = qEnvironmentVariable("ORVANE_SERIES_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(waitMs);
        QVERIFY(m_window->grab().save(QDir(dir).filePath(name)));
    }

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<KvBox> m_imageBox;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, so it is valid from init to cleanup and is not deleted on its own.
    SplitView* m_split = nullptr;
    QStringList m_pictures;
};

QTEST_MAIN(TestViewerPages)
#include "test_viewer_pages.moc"
