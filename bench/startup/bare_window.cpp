// The yardstick of the start-up benchmark: a Qt window of the client's size holding a list of 100
// rows of Chinese text in the client's face (so that, like the client, it loads a CJK font and
// draws text), which reports its first painted frame the way the client does.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontDatabase>
#include <QListWidget>
#include <QVBoxLayout>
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
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(family)) {
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setMinimumSize(1138, 761);
    window.resize(1138, 761);
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget;
    for (int i = 1; i <= 100; ++i)
        list->addItem(QStringLiteral("第 %1 行：今天的推荐内容，社区里的新鲜事和热门话题").arg(i));
    layout->addWidget(list);
    window.show();
    return app.exec();
}
