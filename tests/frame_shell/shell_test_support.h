#pragma once

// Shared set-up of the shell tests: the stand-in with its demo content over real TLS, the
// client's lines pointed at it, fresh boxes for every test, a window that holds the page under
// test and the overlays, and the system browser replaced by a list of the addresses it was given.
#include "global/reply_pool.h"
#include "net/http_client.h"
#include "net/line_selection.h"
#include "net/network_http.h"
#include "net_test_support.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "overlays/toasts.h"
#include "store/base_store.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

namespace ShellTest {

using NetTest::q;

class Fixture {
public:
    /// Once per test program.
    bool start(int lines = 3) {
        if (!Utils::loadJSON() || !WorkerPool::start(2))
            return false;
        StandinServer::Options options;
        options.lines = lines;
        server = NetTest::startServer(options);
        if (!server)
            return false;
        QString all;
        for (const std::string& line : server->lineUrls())
            all += (all.isEmpty() ? QString() : QStringLiteral(",")) + q(line);
        qputenv("ORVANE_LINES", all.toUtf8());
        qputenv("ORVANE_BACKUP_LIST_URL", QByteArray::fromStdString(server->backupListUrl()));
        LineSelection::setConnectivitySource([] { return LineSelection::Connectivity::Connected; });
        return true;
    }

    /// Before every test: nothing stored, no line chosen, the stand-in as it started.
    void reset() {
        clearWindow();
        OverlayLayer::instance().closeAll();
        dir = std::make_unique<QTemporaryDir>();
        settings = NetTest::openSettingsBox(*dir);
        images = KvBox::open(dir->path(), QStringLiteral("vexabox_ImageCache"),
                             KvBox::OnCorrupt::RebuildEmpty);
        AppGlobal::imageCacheBox = images.get();
        AppGlobal::currentLine.clear();
        AppGlobal::appContext = nullptr;
        server->faults().clearAll();
        for (int i = 0; i < server->lineCount(); ++i)
            server->setProbe(i, ProbeBehaviour::ok());
        server->log().clear();
        opened.clear();
        Utils::resetHooks();
        Utils::hooks().openExternal = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        Utils::hooks().showText = [](const QString& message) { Utils::showText(message); };
    }

    /// After the last test.
    void stop() {
        clearWindow();
        window.reset();
        OverlayLayer::instance().closeAll();
        AppGlobal::settingsBox = nullptr;
        AppGlobal::imageCacheBox = nullptr;
        NetworkHttp::_apiDio().closeConnections();
        QTest::qWait(50);
        server.reset();
    }

    /// Shows `page` filling the test window, which also holds the overlays.
    void show(QWidget* page) {
        if (!window) {
            window = std::make_unique<QWidget>();
            new QVBoxLayout(window.get());
            window->layout()->setContentsMargins(0, 0, 0, 0);
            window->resize(1138, 761);
            OverlayLayer::instance().install(window.get());
        }
        window->layout()->addWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void clearWindow() {
        if (!window)
            return;
        while (QLayoutItem* item = window->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }

    /// Requests of `path` the stand-in has answered so far.
    std::vector<Json> requests(const char* path) const { return server->log().entriesFor(path); }

    /// The text of the toast on screen, empty when there is none.
    static QString toastText() {
        ToastBox* toast = OverlayLayer::instance().currentToast();
        return toast ? toast->text() : QString();
    }

    std::unique_ptr<StandinServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<KvBox> settings;
    std::unique_ptr<KvBox> images;
    std::unique_ptr<QWidget> window;
    QList<QUrl> opened;
};

/// The API replies the client has received since this was made. `handedOver` tells when they
/// have also been read and delivered: the writers of each reply have run, and its caller's part
/// has run or, for a caller that has gone, been dropped.
class ApiReplies {
public:
    ApiReplies() {
        if (auto* manager = NetworkHttp::_apiDio().findChild<QNetworkAccessManager*>())
            QObject::connect(manager, &QNetworkAccessManager::finished, &m_context,
                             [this] { ++m_received; });
    }
    ApiReplies(const ApiReplies&) = delete;
    ApiReplies& operator=(const ApiReplies&) = delete;

    int received() const { return m_received; }

    /// True once `count` replies have come and none is still on its way to its caller: a reply
    /// goes from the network to a reader on a worker, and back by a queued call.
    bool handedOver(int count) const {
        if (m_received < count)
            return false;
        QCoreApplication::sendPostedEvents();
        if (ReplyPool::pool().activeThreadCount() > 0)
            return false;
        // A reader that has just finished has queued its delivery before it stopped counting.
        QCoreApplication::sendPostedEvents();
        return true;
    }

private:
    QObject m_context;
    int m_received = 0;
};

/// A click in the middle of `widget`.
inline void tap(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

/// A sideways drag with the primary button as the window system delivers it: all of it to the
/// widget pressed on (it holds the mouse), at the pointer's place in that widget at each step;
/// the pointer moves `by` pixels from `from`, in `frame`'s coordinates.
inline void drag(QWidget* frame, QPoint from, int by, int step) {
    QWidget* pressed = frame->childAt(from);
    if (!pressed)
        pressed = frame;
    const auto local = [&](QPoint p) { return pressed->mapFrom(frame, p); };
    QTest::mousePress(pressed, Qt::LeftButton, {}, local(from));
    for (int dx = step; dx <= by; dx += step)
        QTest::mouseMove(pressed, local(from + QPoint(dx, 0)));
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, local(from + QPoint(by, 0)));
}

/// One notch of a mouse wheel turned towards the user over the middle of `viewport`; whether
/// it took the turn (one it leaves goes on to the widgets behind it).
inline bool wheelDown(QWidget* viewport) {
    const QPointF at = QRectF(viewport->rect()).center();
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
    return e.isAccepted();
}

} // namespace ShellTest
