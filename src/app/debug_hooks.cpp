#include "debug_hooks.h"

#include "overlays/dialogs.h"
#include "overlays/toasts.h"
#include "text/text_table.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

class FirstFrameProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any widget of the window: the window itself is not painted where its children
        // cover it.
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            // Queued behind the paint, so it runs once the frame has gone to the screen.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::fprintf(stderr, "first-frame %lld\n",
                                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                    std::fflush(stderr);
                    qApp->removeEventFilter(this);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

bool flag(const char* name) {
    return qEnvironmentVariable(name) == QLatin1String("1");
}

// The allocator's figures, on standard error: what the heaps hold in use and free, and the
// blocks mapped on their own.
void printMallocStats(const char* when) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    std::fprintf(stderr,
                 "malloc %s: heap %zu KiB (in use %zu KiB, free %zu KiB), mapped blocks %zu "
                 "(%zu KiB)\n",
                 when, m.arena / 1024, m.uordblks / 1024, m.fordblks / 1024, m.hblks,
                 m.hblkhd / 1024);
    malloc_info(0, stderr);
    std::fflush(stderr);
#else
    Q_UNUSED(when)
#endif
}

} // namespace

void installDebugHooks(QApplication& app) {
    if (flag("ORVANE_DEBUG_FIRST_FRAME"))
        app.installEventFilter(new FirstFrameProbe(&app));
    // Once, two seconds after the program starts its event loop.
    if (flag("ORVANE_DEBUG_MALLOC_STATS"))
        QTimer::singleShot(2000, &app, [] { printMallocStats("at +2 s"); });
    if (flag("ORVANE_DEMO_OVERLAYS")) {
        QTimer::singleShot(800, &app, [] {
            Utils::showDialog([] { return Utils::dialogText(Utils::txt(QStringLiteral("dlsx"))); },
                              {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                               .confirmTxt = Utils::txt(QStringLiteral("quren"))});
            Utils::showText(Utils::txt(QStringLiteral("wzcw")), {.time = 60});
        });
    }
}
