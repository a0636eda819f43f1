// Plays one of the stand-in's demo videos over HTTPS in the player, for a screenshot:
// frame_player_demo [mp4|hls] [seconds] [hide-ms]
#include "core/standin_server.h"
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
    const bool hls = argc > 1 && QByteArray(argv[1]) == "hls";
    const QString url =
        QString::fromStdString(server.filesUrl()) +
        (hls ? QStringLiteral("/video/hls/index.m3u8") : QStringLiteral("/video/demo.mp4"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.resize(960, 540);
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
