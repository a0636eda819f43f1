// The yardstick of the start-up benchmark: a Qt window of the client's size holding a list of 100
// rows of Chinese text in the client's face (so that, like the client, it loads a CJK font and
// draws text), which reports its first painted frame the way the client does.
//
// Built with WITH_FIRST_SCREEN_NEEDS it is the floor beside it: the same window that also does
// the least of what the client's first screen cannot go without, namely one HTTPS request to the
// address in BARE_HTTPS_URL (trusting the CA file in ORVANE_CA_FILE), one SQLite file written
// (BARE_SQLITE_FILE) and a line of bold Chinese text.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontDatabase>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#ifdef WITH_FIRST_SCREEN_NEEDS
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

#include <sqlite3.h>
#endif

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
#ifdef WITH_FIRST_SCREEN_NEEDS
    auto* heading =
        new QLabel(QStringLiteral("关注 推荐 影视 科技 生活 旅行 会员专区 官方频道 交流群"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->insertWidget(0, heading);
#endif
    window.show();
#ifdef WITH_FIRST_SCREEN_NEEDS
    sqlite3* db = nullptr;
    if (sqlite3_open(qPrintable(qEnvironmentVariable("BARE_SQLITE_FILE")), &db) == SQLITE_OK)
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v BLOB);"
                     "INSERT OR REPLACE INTO kv VALUES('first', 'screen');",
                     nullptr, nullptr, nullptr);
    QNetworkAccessManager client;
    QTimer::singleShot(0, &client, [&client] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(qEnvironmentVariable("ORVANE_CA_FILE"));
        QNetworkRequest request(QUrl(qEnvironmentVariable("BARE_HTTPS_URL")));
        request.setSslConfiguration(tls);
        QNetworkReply* reply = client.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
            // Any HTTP status will do: what counts is the finished TLS handshake.
            if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                std::fprintf(stderr, "bare: the HTTPS request failed: %s\n",
                             qPrintable(reply->errorString()));
            reply->deleteLater();
        });
    });
    const int rc = app.exec();
    sqlite3_close(db);
    return rc;
#else
    return app.exec();
#endif
}
