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

} // namespace

void installDebugHooks(QApplication& app) {
    if (flag("ORVANE_DEBUG_FIRST_FRAME"))
        app.installEventFilter(new FirstFrameProbe(&app));
    if (flag("ORVANE_DEMO_OVERLAYS")) {
        QTimer::singleShot(800, &app, [] {
            Utils::showDialog([] { return Utils::dialogText(Utils::txt(QStringLiteral("dlsx"))); },
                              {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                               .confirmTxt = Utils::txt(QStringLiteral("quren"))});
            Utils::showText(Utils::txt(QStringLiteral("wzcw")), {.time = 60});
        });
    }
}
