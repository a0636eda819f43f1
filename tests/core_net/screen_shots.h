#pragma once

// What the screenshot programs share (they are not tests; each runs under xvfb-run): the stand-in
// with the boxes, workers and image cache of one run, the program's shell in a window of the
// design size, steps run one after another, and window grabs written as PNG files.
#include "net_test_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/base_widget.h"
#include "page/split_view.h"
#include "shell/index_page.h"
#include "store/vexa_token.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace ScreenShots {

/// Runs each step the given milliseconds after the one before it.
inline void schedule(QList<std::pair<int, std::function<void()>>> steps) {
    int at = 0;
    for (auto& [ms, step] : steps) {
        at += ms;
        QTimer::singleShot(at, qApp, step);
    }
}

inline void save(QWidget* window, const QString& path) {
    const bool ok = window->grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
}

inline void closePopups(QWidget* window) {
    for (AlertOverlay* overlay : AlertOverlay::openOn(window))
        overlay->close();
}

/// The state of the shell's top page, if it is a `State`.
template <class State> State* topState(IndexPage* shell) {
    SplitView* split = shell->splitView();
    auto* page = split ? qobject_cast<BaseWidget*>(split->topPage()) : nullptr;
    return page ? qobject_cast<State*>(page->state()) : nullptr;
}

/// The stand-in (one line), the settings and image boxes in a folder of their own, and two
/// workers; the program's globals point at them.
struct Stage {
    std::unique_ptr<StandinServer> server;
    QTemporaryDir dir;
    std::unique_ptr<KvBox> box;
    std::unique_ptr<KvBox> images;

    /// False when something could not start.
    bool start() {
        StandinServer::Options options;
        options.lines = 1;
        server = NetTest::startServer(options);
        box = NetTest::openSettingsBox(dir);
        if (!server || !box || !WorkerPool::start(2))
            return false;
        AppGlobal::currentLine = NetTest::q(server->lineUrl(0));
        images = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                             KvBox::OnCorrupt::RebuildEmpty);
        AppGlobal::imageCacheBox = images.get();
        return true;
    }

    /// Starts a session for the demo user and stores its token as a login does.
    QString logIn(const std::string& username) {
        const auto user = server->users().byUsername(username);
        const QString token =
            NetTest::q(server->users().startSession((*user)["uid"].get<long long>()));
        VexaToken::write(box.get(), token);
        AppGlobal::userToken = token;
        return token;
    }
};

struct ShellWindow {
    QWidget* window;
    IndexPage* shell;
};

struct DesignWindow {
    QWidget* window;
    QVBoxLayout* layout;
};

/// A window of the design size with the overlays on it, not shown yet, and its layout.
inline DesignWindow designWindow() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Orvane"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->resize(1138, 761);
    ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
    ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
    OverlayLayer::instance().install(window);
    return {window, layout};
}

/// The shell in a shown window of the design size, with the overlays on it.
inline ShellWindow showShell() {
    const auto [window, layout] = designWindow();
    auto* shell = new IndexPage;
    layout->addWidget(shell);
    window->show();
    return {window, shell};
}

} // namespace ScreenShots
