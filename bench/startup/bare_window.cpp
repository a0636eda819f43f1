// The yardstick of the start-up benchmark: an empty Qt window of the client's size that reports
// its first painted frame the way the client does.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

class FirstFrameProbe : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any widget of the window: the window itself is not painted where its children
        // cover it.
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fprintf(stderr, "first-frame %lld\n",
                                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                    std::fflush(stderr);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrameProbe probe;
    app.installEventFilter(&probe);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setMinimumSize(1138, 761);
    window.resize(1138, 761);
    window.show();
    return app.exec();
}
