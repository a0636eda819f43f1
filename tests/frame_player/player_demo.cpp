// Plays one of the stand-in's demo videos over HTTPS in the player, for a screenshot:
//   frame_player_demo [mp4|hls] [seconds] [hide-ms]
//   frame_player_demo loading WIDTHxHEIGHT OUT.png   the loading view with a cover of that size,
//                                                     written to OUT.png after two seconds
#include "core/standin_server.h"
#include "frame_images/image_test_support.h"
#include "player/command_controller.h"
#include "player/short_vlc_player.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    StandinServer::Options options;
    options.lines = 1;
    StandinServer server(options);
    std::string error;
    if (!server.start(&error)) {
        qWarning("stand-in did not start: %s", error.c_str());
        return 1;
    }
    qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(server.caFile()));
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("mp4");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.resize(960, 540);
    if (mode == "loading" && argc > 3) {
        // A cover in two colours, so that its edges show; the video is held back, so the
        // loading view stays.
        const QList<QByteArray> sides = QByteArray(argv[2]).split('x');
        const QSize size(sides.value(0).toInt(), sides.value(1).toInt());
        QImage cover(size, QImage::Format_RGB32);
        cover.fill(QColor(0xFF, 0xB3, 0x00));
        for (int y = 0; y < size.height() / 4; ++y)
            for (int x = 0; x < size.width(); ++x)
                cover.setPixelColor(x, y, QColor(0x1E, 0x88, 0xE5));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "PNG");
        const QString coverUrl =
            ImageTest::serve(server, "/img/demo-cover.png", ImageTest::encipher(png));
        server.putFile("/video/held.mp4", std::string(1000, 'v'), "video/mp4");
        server.setFileDelay("/video/held.mp4", 8000);
        auto* player = new ShortVLCPlayer(QString::fromStdString(server.filesUrl()) +
                                              QStringLiteral("/video/held.mp4"),
                                          coverUrl, &window);
        player->setGeometry(window.rect());
        window.show();
        const QString out = QString::fromLocal8Bit(argv[3]);
        QTimer::singleShot(2000, &app, [&window, out] {
            window.grab().save(out);
            QApplication::quit();
        });
        const int code = app.exec();
        // The held answer would keep the stand-in's worker busy; the player goes first.
        delete player;
        return code;
    }
    const bool hls = mode == "hls";
    const QString url =
        QString::fromStdString(server.filesUrl()) +
        (hls ? QStringLiteral("/video/hls/index.m3u8") : QStringLiteral("/video/demo.mp4"));
    auto* player = new ShortVLCPlayer(url, QString(), &window);
    player->setGeometry(window.rect());
    player->controller()->setHideDelay(argc > 3 ? atoi(argv[3]) : 60000);
    window.show();
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int code = app.exec();
    delete player;
    return code;
}
