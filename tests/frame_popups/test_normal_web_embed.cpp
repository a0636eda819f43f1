// Embeds a page of the web helper the way the web page does (QWindow::fromWinId and a window
// container), in a window laid out like the shell, titles the bar with the document's title,
// prints the times to the embedded window and to the first load, and captures the screen with
// ImageMagick's import. Built on the link alone, so it needs none of the frame. Not a test; run
// under xvfb-run:
//   test_normal_web_embed URL out.png
#include "web_helper_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);

    QWidget window;
    window.setObjectName(QStringLiteral("shell"));
    window.setStyleSheet(QStringLiteral("#shell { background: white; }"));
    window.resize(1138, 761);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* tabs = new QLabel(QStringLiteral("首页\n\n社区\n\n福利\n\n榜单\n\n我的"));
    tabs->setAlignment(Qt::AlignCenter);
    tabs->setFixedWidth(90);
    tabs->setStyleSheet(QStringLiteral("background: #F7F8F9; color: #1F1F1F; font-size: 12px;"));
    row->addWidget(tabs);
    auto* pane = new QWidget;
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    auto* bar = new QLabel(QStringLiteral("…"));
    bar->setFixedHeight(44);
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral("color: #1F1F1F; font-size: 17px; font-weight: bold;"
                                      "border-bottom: 1px solid #F5F5F5;"));
    paneLayout->addWidget(bar);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(body, 1);
    row->addWidget(pane, 1);
    auto* column = new QLabel(QStringLiteral("右侧栏"));
    column->setAlignment(Qt::AlignCenter);
    column->setFixedWidth(300);
    column->setStyleSheet(QStringLiteral("background: #F5F5F5; color: #999999;"));
    row->addWidget(column);
    window.show();

    QElapsedTimer clock;
    clock.start();
    WebPageLink* page = WebHelperLink::shared().open(url, &app);
    qint64 embedded = -1;
    QPointer<QWidget> container;
    QObject::connect(page, &WebPageLink::windowReady, &app, [&](quintptr id) {
        embedded = clock.elapsed();
        if (container) {
            container->hide();
            container->deleteLater();
        }
        QWindow* foreign = QWindow::fromWinId(WId(id));
        container = QWidget::createWindowContainer(foreign, body);
        container->winId();
        bodyLayout->addWidget(container);
        page->show(body->size());
    });
    QObject::connect(page, &WebPageLink::failed, &app, [&] { app.exit(5); });
    QObject::connect(
        page, &WebPageLink::loaded, &app,
        [&](bool ok, const QUrl&, const QString& title) {
            bar->setText(title);
            std::printf("{\"embedded_ms\": %lld, \"loaded_ms\": %lld, \"ok\": %s}\n",
                        static_cast<long long>(embedded), static_cast<long long>(clock.elapsed()),
                        ok ? "true" : "false");
            std::fflush(stdout);
            QTimer::singleShot(1500, &app, [&] {
                const int rc =
                    QProcess::execute(QStringLiteral("import"), {"-window", "root", out});
                app.exit(rc == 0 ? 0 : 6);
            });
        },
        Qt::SingleShotConnection);
    return app.exec();
}
