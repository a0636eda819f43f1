// The video player against the stand-in's demo videos over real TLS: first frame, the controls'
// hide cycle, seeking, speeds, keys, the end and replay, the error view for streams that must not
// play and for a machine without libmpv, and the cover's place in the still views.
//
// The picture needs OpenGL, which the offscreen platform lacks: run under a display (scripts/test
// runs this test under xvfb-run). Without one the rows that need a picture are skipped, except in
// CI (CI=true), where a skipped refusal row fails.
#include "../frame_images/image_test_support.h"
#include "images/image_cache.h"
#include "images/netimage_tool.h"
#include "net_test_support.h"
#include "player/command_controller.h"
#include "player/mpv_api.h"
#include "player/mpv_player.h"
#include "player/player_controls.h"
#include "player/player_veil.h"
#include "player/seek_bar.h"
#include "player/short_vlc_player.h"
#include "player/speed_list.h"
#include "player/video_surface.h"
#include "widgets/tap_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTest>

#include <cstdio>

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

using namespace NetTest;
using View = CommandController::View;

namespace {

constexpr int kFrameWaitMs = 30000;
constexpr int kHideMs = 600;
// The tap cycle's delay, long enough that "one delay after the first tap" and "one delay after
// the second" lie far apart even on a loaded machine.
constexpr int kTapCycleMs = 2000;

// Delivers a click where a person would: to the widget under the point.
void tapAt(QWidget* top, QPoint pos) {
    QWidget* target = top->childAt(pos);
    if (!target)
        target = top;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(top, pos));
}

void tapOn(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool glAvailable() {
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

} // namespace

// A row that needs a picture on screen is skipped without OpenGL, saying so; a refusal row
// (`security`) fails instead in CI (CI=true), where a skipped check would pass unseen.
#define REQUIRE_GL(security)                                                                       \
    do {                                                                                           \
        if (!m_gl) {                                                                               \
            if ((security) && qgetenv("CI") == "true")                                             \
                QFAIL("a refusal row cannot run: no OpenGL context on this display");              \
            QSKIP("needs an OpenGL context: run under a display (xvfb-run)");                      \
        }                                                                                          \
    } while (false)

class TestFramePlayer : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<StandinServer> m_foreign;
    std::unique_ptr<QWidget> m_window;
    QPointer<ShortVLCPlayer> m_player;
    bool m_gl = false;

    QString video(const char* path) const { return q(m_server->filesUrl()) + path; }

    ShortVLCPlayer* openPlayer(const QString& url) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 450);
        m_player = new ShortVLCPlayer(url, QString(), m_window.get());
        m_player->setGeometry(m_window->rect());
        m_player->controller()->setHideDelay(kHideMs);
        m_window->show();
        return m_player;
    }
    CommandController* controller() const { return m_player->controller(); }
    PlayerControls* controls() const { return controller()->controls(); }
    bool waitForView(View view, int ms = kFrameWaitMs) {
        return QTest::qWaitFor([&] { return m_player && controller()->view() == view; }, ms);
    }

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 1;
        m_server = startServer(options);
        QVERIFY(m_server);
        // A second server with a CA of its own, which the client has not been told to trust.
        StandinServer::Options foreign;
        foreign.lines = 1;
        m_foreign = std::make_unique<StandinServer>(foreign);
        QVERIFY(m_foreign->start());
        m_gl = glAvailable();
        if (!m_gl && qEnvironmentVariableIsSet("VEXA_REQUIRE_GL"))
            QFAIL("no OpenGL context on this display");
    }

    void cleanup() {
        delete m_player;
        m_window.reset();
    }

    void cleanupTestCase() {
        m_foreign.reset();
        m_server.reset();
    }

    // The player's list of trusted certificates is a file of the process's own, in a folder
    // that only its user can enter (never the working folder), and it goes when the program
    // ends.
    void trustFileIsPrivate() {
        MpvPlayer player;
        if (!player.handle())
            QSKIP("libmpv is not available");
        char* value = nullptr;
        QCOMPARE(
            player.api()->get_property(player.handle(), "tls-ca-file", MPV_FORMAT_STRING, &value),
            0);
        QVERIFY(value);
        const QFileInfo file(QString::fromUtf8(value));
        QVERIFY(file.isFile());
        QVERIFY(file.size() > 0);
        constexpr QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        const QFileInfo folder(file.absolutePath());
        QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
        QVERIFY(folder.absoluteFilePath() != QFileInfo(QDir::currentPath()).absoluteFilePath());
        std::printf("trust file: %s\n", value);
        std::fflush(stdout);
    }

    void trustFileGoesAtExit() {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("trustFileIsPrivate")});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        if (output.contains(QLatin1String("libmpv is not available")))
            QSKIP("libmpv is not available");
        QCOMPARE(child.exitCode(), 0);
        const qsizetype at = output.indexOf(QLatin1String("trust file: "));
        QVERIFY2(at >= 0, qPrintable(output));
        const QString path = output.mid(at + 12).section(u'\n', 0, 0).trimmed();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    void timeText_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("65 s") << qint64(65000) << "01:05";
        QTest::newRow("seconds cut, not rounded") << qint64(59999) << "00:59";
        QTest::newRow("hours not shown") << qint64(3723000) << "02:03";
        QTest::newRow("negative") << qint64(-5000) << "00:00";
    }

    void timeText() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CommandController::timeText(ms), text);
    }

    // A headless platform cannot show an OpenGL widget, even where it makes a context (the
    // offscreen one does on an X display): the player shows its error view, makes no surface,
    // and drawing the window does not crash. On another platform the row runs itself again in
    // a program of its own on the offscreen one, with this display.
    void headlessPlatformShowsTheError() {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("headlessPlatformShowsTheError")});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray out = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     out.constData());
            QVERIFY2(out.contains("PASS   : TestFramePlayer::headlessPlatformShowsTheError()"),
                     out.constData());
            return;
        }
        openPlayer(video("/video/demo.mp4"));
        QVERIFY(waitForView(View::Error, 10000));
        QVERIFY(controller()->error());
        QVERIFY(!controller()->surface());
        QVERIFY(m_player->findChildren<QOpenGLWidget*>().isEmpty());
        m_window->repaint();
        QCoreApplication::processEvents();
        QVERIFY(!m_window->grab().isNull());
    }

    // Without libmpv the player shows its error view at once, makes no OpenGL surface and does
    // not crash; a player made afterwards with the library plays again.
    void withoutLibmpvShowsTheError() {
        MpvApi::setLibraryName(QStringLiteral("/nonexistent/libmpv-absent.so"));
        openPlayer(video("/video/demo.mp4"));
        const bool shown = waitForView(View::Error, 10000);
        MpvApi::setLibraryName(QStringLiteral("mpv"));
        QVERIFY(shown);
        QVERIFY(controller()->error());
        QVERIFY(!controller()->surface());
        QVERIFY(!m_player->player()->handle());
        QVERIFY(m_player->findChildren<QOpenGLWidget*>().isEmpty());
        const QList<QLabel*> labels = controller()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == CommandController::errorText();
        }));
        // Keys and taps on a player without an engine do nothing.
        QTest::keyClick(controller(), Qt::Key_Space);
        controller()->replay();
        delete m_player;
        openPlayer(video("/video/demo.mp4"));
        QVERIFY(m_player->player()->handle());
    }

    void coverBox_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("box");
        QTest::newRow("portrait in landscape")
            << QSize(300, 600) << QSize(800, 450) << QRect(287, 0, 225, 450);
        QTest::newRow("landscape in portrait")
            << QSize(600, 300) << QSize(450, 800) << QRect(0, 287, 450, 225);
        QTest::newRow("same proportions")
            << QSize(160, 90) << QSize(800, 450) << QRect(0, 0, 800, 450);
        QTest::newRow("small picture enlarged")
            << QSize(20, 40) << QSize(800, 450) << QRect(287, 0, 225, 450);
        QTest::newRow("size unknown") << QSize() << QSize(800, 450) << QRect(0, 0, 800, 450);
    }

    void coverBox() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QRect, box);
        QCOMPARE(PlayerVeil::coverBox(picture, area), box);
    }

    // The still views (loading, completed, error) draw the cover contained and centred: the
    // whole of a portrait cover is inside the area, on black at the sides.
    void stillViewsCentreTheCover_data() {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("portrait") << QSize(90, 160);
        QTest::newRow("landscape") << QSize(320, 90);
    }

    void stillViewsCentreTheCover() {
        QFETCH(QSize, picture);
        const std::string path = "/img/cover-" + std::to_string(picture.width()) + ".png";
        const QString cover = ImageTest::serve(
            *m_server, path, ImageTest::encipher(ImageTest::png(picture, QColor(0xFF, 0xC0, 0))));
        QWidget window;
        window.resize(800, 450);
        auto* veil = new PlayerVeil(cover, nullptr, &window);
        veil->setGeometry(window.rect());
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!veil->cover()->isLoading(), 10000);
        const QRect box = PlayerVeil::coverBox(picture, veil->size());
        QCOMPARE(veil->cover()->geometry(), box);
        QVERIFY(veil->rect().contains(box));
        QCOMPARE(box.center().x(), veil->rect().center().x());
        QCOMPARE(box.center().y(), veil->rect().center().y());
        // Inside the box the cover under the veil (not the grey placeholder); beside it black.
        const auto isCover = [](QColor c) { return c.red() > 100 && c.blue() < 30; };
        QTRY_VERIFY_WITH_TIMEOUT(isCover(veil->grab().toImage().pixelColor(box.center())), 10000);
        const QImage shot = veil->grab().toImage();
        for (const QPoint at :
             {box.center(), box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2)})
            QVERIFY2(isCover(shot.pixelColor(at)), qPrintable(shot.pixelColor(at).name()));
        const QPoint outside = picture.width() < picture.height()
                                   ? QPoint(box.left() / 2, veil->height() / 2)
                                   : QPoint(veil->width() / 2, box.top() / 2);
        QCOMPARE(shot.pixelColor(outside).rgb(), QColor(Qt::black).rgb());
    }

    void startsOnTheLoadingView() {
        openPlayer(video("/video/demo.mp4"));
        QCOMPARE(controller()->view(), View::Loading);
        QVERIFY(controller()->controlsVisible());
        QVERIFY(controller()->firstFramePending());
        QCOMPARE(controls()->speedLabel()->text(), QStringLiteral("1.0 X"));
    }

    void playsOverHttps_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("mp4") << "/video/demo.mp4";
        QTest::newRow("hls") << "/video/hls/index.m3u8";
    }

    void playsOverHttps() {
        REQUIRE_GL(false);
        QFETCH(QString, path);
        openPlayer(video(path.toUtf8().constData()));
        QVERIFY(waitForView(View::Controls));
        QVERIFY(controller()->surface()->hasFrame());
        QVERIFY(!controller()->firstFramePending());
        QVERIFY(controller()->controlsVisible());
        QVERIFY(controls()->isShown());
        QTRY_VERIFY_WITH_TIMEOUT(controller()->duration() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing(), 10000);
        QCOMPARE(controls()->centreIcon(), QStringLiteral("ov_player_pause"));

        // The controls go a hide delay after the first frame, fading out.
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->controlsVisible(), kHideMs + 10000);
        QTRY_COMPARE_WITH_TIMEOUT(controls()->fade(), 0.0, PlayerControls::kFadeMs + 10000);

        // A tap anywhere brings them back for one delay; a second tap keeps the same countdown,
        // so they go one delay after the first tap, not after the second. Only the order is
        // checked, with bounds far from the normal figures: a timer this long may fire 5 % early,
        // so the hide comes after 90 % of a delay from the first tap, and before 90 % of one
        // from the second (half a delay after the first), about half a delay before that.
        controller()->setHideDelay(kTapCycleMs);
        QElapsedTimer sinceFirstTap;
        sinceFirstTap.start();
        tapAt(controller(), controller()->rect().center());
        QVERIFY(controller()->controlsVisible());
        QVERIFY(!controller()->hideCycleFree());
        QTest::qWait(kTapCycleMs / 2);
        QElapsedTimer sinceSecondTap;
        sinceSecondTap.start();
        tapAt(controller(), QPoint(controller()->width() / 2, controller()->height() - 50));
        QVERIFY(controller()->controlsVisible());
        QVERIFY(!controller()->hideCycleFree());
        tapOn(controls()->speedButton());
        QVERIFY(!controller()->speedListHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->controlsVisible(), kTapCycleMs * 3);
        QVERIFY2(sinceFirstTap.elapsed() >= kTapCycleMs * 9 / 10,
                 qPrintable(QString::number(sinceFirstTap.elapsed())));
        QVERIFY2(sinceSecondTap.elapsed() < kTapCycleMs * 9 / 10,
                 qPrintable(QString::number(sinceSecondTap.elapsed())));
        QVERIFY(controller()->hideCycleFree());
        // The end of a tap cycle closes the speed list too.
        QVERIFY(controller()->speedListHidden());
    }

    void seekAndSpeeds() {
        REQUIRE_GL(false);
        openPlayer(video("/video/demo.mp4"));
        QVERIFY(waitForView(View::Controls));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->duration() > 1000, 10000);
        const qint64 duration = controller()->duration();

        // Pause through the tap area, then let go of the seek bar at three quarters.
        tapOn(controls()->tapArea());
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->playing(), 5000);
        QCOMPARE(controls()->centreIcon(), QStringLiteral("ov_player_play"));
        SeekBar* bar = controls()->seekBar();
        const int x = int(bar->width() * 0.75);
        const qint64 target = bar->valueAt(x);
        QVERIFY(target > duration / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
        QVERIFY(bar->isDragging());
        QCOMPARE(controls()->positionLabel()->text(), CommandController::timeText(target));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->position() >= target - 300, 5000);

        // The speed list: open, pick 1.5, closed; the current entry is red.
        tapOn(controls()->speedButton());
        QVERIFY(!controller()->speedListHidden());
        QVERIFY(controls()->speedList()->isVisible());
        const QList<QLabel*> entries = controls()->speedList()->labels();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries[2]->text(), QStringLiteral("1.5 X"));
        tapOn(entries[2]->parentWidget());
        QVERIFY(controller()->speedListHidden());
        QVERIFY(!controls()->speedList()->isVisible());
        QCOMPARE(controls()->speedLabel()->text(), QStringLiteral("1.5 X"));
        QCOMPARE(entries[2]->palette().color(QPalette::WindowText).rgba(),
                 SpeedList::kCurrentColor);
        QCOMPARE(entries[4]->palette().color(QPalette::WindowText).rgba(), QRgb(0xFFFFFFFF));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->player()->rate(), 1.5, 3000);
        // The current speed again changes nothing and leaves the list as it is.
        tapOn(controls()->speedButton());
        controller()->chooseSpeed(1.5);
        QVERIFY(!controller()->speedListHidden());
    }

    void keys() {
        REQUIRE_GL(false);
        openPlayer(video("/video/demo.mp4"));
        QVERIFY(waitForView(View::Controls));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->duration() > 1000, 10000);
        // The keys reach the player without a click first.
        QCOMPARE(m_window->focusWidget(), controller());
        QTest::keyClick(controller(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->playing(), 5000);
        const qint64 before = controller()->position();
        QTest::keyClick(controller(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->position() > before + 500 ||
                                     controller()->position() >= controller()->duration() - 100,
                                 5000);
        const qint64 later = controller()->position();
        QTest::keyClick(controller(), Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->position() < later, 5000);
        QTest::keyClick(controller(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing(), 5000);
    }

    void endAndReplay() {
        REQUIRE_GL(false);
        openPlayer(video("/video/demo.mp4"));
        QVERIFY(waitForView(View::Controls));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->duration() > 1000, 10000);
        m_player->player()->seek(controller()->duration() - 300);
        QVERIFY(waitForView(View::Completed, 15000));
        QVERIFY(controller()->completed());
        QVERIFY(controller()->replayButton()->isVisible());
        tapOn(controller()->replayButton());
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->completed(), 5000);
        QVERIFY(waitForView(View::Controls, 5000));
        QVERIFY(controller()->position() < controller()->duration() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing(), 5000);
    }

    void streamsThatMustNotPlay_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("refused by the stand-in") << "refused";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("not a web address") << "file";
        QTest::newRow("playlist of local files") << "local segments";
    }

    void streamsThatMustNotPlay() {
        REQUIRE_GL(true);
        QFETCH(QString, which);
        QString url;
        if (which == "refused")
            url = video("/video/missing.mp4");
        else if (which == "untrusted")
            url = q(m_foreign->filesUrl()) + "/video/demo.mp4";
        else if (which == "file")
            url = QStringLiteral("file://") + QString::fromUtf8(STANDIN_MEDIA_DIR) + "/demo.mp4";
        else {
            const std::string local = std::string("file://") + STANDIN_MEDIA_DIR + "/hls/";
            m_server->putFile("/video/local.m3u8",
                              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                              "#EXTINF:2.0,\n" +
                                  local + "seg0.ts\n#EXTINF:2.0,\n" + local +
                                  "seg1.ts\n#EXT-X-ENDLIST\n",
                              "application/vnd.apple.mpegurl");
            url = video("/video/local.m3u8");
        }
        m_foreign->log().clear();
        openPlayer(url);
        QVERIFY(waitForView(View::Error, 20000));
        QVERIFY(controller()->error());
        QVERIFY(!controller()->surface()->hasFrame());
        const QList<QLabel*> labels = controller()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == CommandController::errorText();
        }));
        if (which == "untrusted") {
            // The handshake failed: the foreign server never got as far as a request.
            QTest::qWait(200);
            QVERIFY(m_foreign->log().entriesFor("/video/demo.mp4").empty());
        }
    }

    // Moving the player to another window replaces its OpenGL context: the renderer goes with
    // the old one and is made again on the new one, and the picture comes back.
    void movedToAnotherWindow() {
        REQUIRE_GL(false);
        openPlayer(video("/video/hls/index.m3u8"));
        QVERIFY(waitForView(View::Controls));
        QPointer<VideoSurface> surface = controller()->surface();
        QWidget other;
        other.resize(640, 360);
        m_player->setParent(&other);
        m_player->setGeometry(other.rect());
        m_player->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTRY_VERIFY_WITH_TIMEOUT(surface && surface->isReady() && surface->hasFrame(), 20000);
        m_window.reset();
        QVERIFY(surface);
        delete m_player;
        QVERIFY(surface.isNull());
    }

    // Closing while the picture moves ends libmpv there and then: the renderer and the player go
    // at once, what they had queued for the interface thread goes nowhere, and nobody hears the
    // position move again.
    void closingWhilePlaying() {
        REQUIRE_GL(false);
        openPlayer(video("/video/hls/index.m3u8"));
        QVERIFY(waitForView(View::Controls));
        QPointer<VideoSurface> surface = controller()->surface();
        QPointer<MpvPlayer> player = m_player->player();
        QObject listener;
        int moves = 0;
        connect(player, &MpvPlayer::positionChanged, &listener, [&moves] { ++moves; });
        QTRY_VERIFY_WITH_TIMEOUT(controller()->playing() && moves >= 2, 10000);
        QVERIFY(surface->hasFrame());
        const int heard = moves;
        delete m_player;
        QVERIFY(surface.isNull());
        QVERIFY(player.isNull());
        QVERIFY(m_window->findChildren<QWidget*>().isEmpty());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(moves, heard);
    }
};

int main(int argc, char** argv) {
    // Under a display every row runs; without one the offscreen platform runs those that need no
    // picture.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFramePlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_frame_player.moc"
