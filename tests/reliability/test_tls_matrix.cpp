// The TLS refusal matrix: every client of the program against stand-in listeners that present a
// good certificate, one for another host name, an expired one, a self-signed one and one from a
// CA the client does not trust. Only the good one may be accepted; a refusal reaches the caller
// once, as a null result (or onFail), and nothing reaches the stand-in's handlers.
//
// The image pipeline and the player are in the matrix when the frame is built; the player's row
// needs no display (the engine fetches and demuxes without a picture surface).
//
// Joining the matrix: a later client adds one function of the `ClientRun` shape
// that sends one request to the endpoint it is given and says whether it got an answer, and one
// line to `clients()`. Every certificate row then runs
// against it; a new kind of certificate is one more entry in `certificates()`.
#include "../core_net/net_test_support.h"

#include "net/cancel_token.h"
#include "net/http_client.h"
#include "net/line_selection.h"
#include "net/network_http.h"

#ifdef VEXA_TLS_MATRIX_FRAME
#include "../frame_images/image_test_support.h"
#include "images/image_request_async.h"
#include "player/mpv_player.h"
#endif

#include <QDateTime>
#include <QFile>
#ifdef VEXA_WEB_ROW
#include "web_helper_link.h"

#include <QDir>
#include <QProcess>
#include <QUrl>
#endif

#include <functional>
#include <map>

using namespace NetTest;

namespace {

/// Where one certificate is presented: an API line and a file server (uploads, PUT, files).
struct Endpoint {
    QString line;
    QString files;
    /// The good line, for what a client is told to go to next (the backup line).
    QString goodLine;
};

/// What a client needs from the test.
struct Fixture {
    KvBox* box = nullptr;
    QString workDir;
    QString imageKey;
    QString videoKey;
    StandinServer* server = nullptr;
};

/// Sends one request of a client to `at`; `done(accepted)` must run exactly once.
using ClientRun = std::function<void(const Endpoint& at, const Fixture& f, QObject* context,
                                     std::function<void(bool accepted)> done)>;

PickedFile writeFile(const Fixture& f, const QString& name, int size) {
    const QString path = f.workDir + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'v')) != size)
        qFatal("cannot write a test file");
    return {name, path};
}

void apiPost(const Endpoint& at, const Fixture&, QObject* context, std::function<void(bool)> done) {
    AppGlobal::currentLine = at.line;
    NetworkHttp::post(
        QStringLiteral("/api/home/config"), Json(), context,
        [done](std::optional<Json> body) { done(body && body->value("status", 0) == 1); });
}

// Both requests of a run go to the listener: the backup list is fetched from its file server
// and the candidate is its line. The backup list names the good line, so a fetch that skipped
// the check would let the run succeed.
void lineSelection(const Endpoint& at, const Fixture& f, QObject* context,
                   std::function<void(bool)> done) {
    f.box->putTextList(QStringLiteral("lines_url"), {at.line});
    f.box->putText(QStringLiteral("github_url"), at.files + QStringLiteral("/line.txt"));
    f.server->setBackupListText(at.goodLine.toStdString() + "\n");
    AppGlobal::currentLine.clear();
    Utils::checkLineAsync(
        context, [done] { done(false); },
        [done, line = at.line] { done(AppGlobal::currentLine == line); });
}

void imageUpload(const Endpoint& at, const Fixture& f, QObject* context,
                 std::function<void(bool)> done) {
    AppGlobal::imgUploadUrl = at.files + QLatin1String(UploadRoutes::kImagePath);
    AppGlobal::uploadImgKey = f.imageKey;
    NetworkHttp::xfileUploadImage(
        writeFile(f, QStringLiteral("m.png"), 2000), context,
        [done](std::optional<Json> reply) { done(reply && reply->value("code", 0) == 1); });
}

void videoUpload(const Endpoint& at, const Fixture& f, QObject* context,
                 std::function<void(bool)> done) {
    AppGlobal::mp4UploadUrl = at.files + QLatin1String(UploadRoutes::kVideoPath);
    AppGlobal::uploadMp4Key = f.videoKey;
    NetworkHttp::xfileUploadMp4(
        writeFile(f, QStringLiteral("m.mp4"), 50000), {}, context,
        [done](std::optional<Json> reply) { done(reply && reply->value("code", 0) == 1); });
}

void presignedPut(const Endpoint& at, const Fixture& f, QObject* context,
                  std::function<void(bool)> done) {
    auto* token = new CancelToken(context);
    const std::string url = UploadRoutes::presignedUrl(at.files.toStdString(), "m.mp4",
                                                       QDateTime::currentSecsSinceEpoch() + 600);
    NetworkHttp::r2fileUploadMp4(q(url), QStringLiteral("m.mp4"), token,
                                 writeFile(f, QStringLiteral("put.mp4"), 30000), {}, context,
                                 [done](std::optional<int> status) { done(status == 200); });
}

void download(const Endpoint& at, const Fixture& f, QObject* context,
              std::function<void(bool)> done) {
    const QString target = f.workDir + QStringLiteral("/pkg.bin");
    QFile::remove(target);
    NetworkHttp::download(at.files + QStringLiteral("/pkg/m.bin"), target, {}, context,
                          [done, target](bool ok) {
                              // A file left behind by a refusal counts as accepted.
                              done(ok || QFile::exists(target));
                          });
}

#ifdef VEXA_WEB_ROW
constexpr const char* kWebPage =
    "<!DOCTYPE html><html><head><title>matrix</title></head><body>matrix</body></html>";

// The in-app web page, run by the web helper: accepted when the page loads with its own title.
void webPage(const Endpoint& at, const Fixture&, QObject* context, std::function<void(bool)> done) {
    WebPageLink* page =
        WebHelperLink::shared().open(QUrl(at.files + QStringLiteral("/web/matrix.html")), context);
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool accepted) {
        if (!std::exchange(*answered, true))
            done(accepted);
    };
    QObject::connect(
        page, &WebPageLink::loaded, context,
        [answer](bool ok, const QUrl&, const QString& title) { answer(ok && title == u"matrix"); });
    QObject::connect(page, &WebPageLink::failed, context, [answer] { answer(false); });
}
#endif

#ifdef VEXA_TLS_MATRIX_FRAME
void picture(const Endpoint& at, const Fixture&, QObject* context, std::function<void(bool)> done) {
    // No picture box is open, so every run downloads.
    ImageRequestAsync::getImage(at.files + QStringLiteral("/img/m.png"), context,
                                [done](const ImageRequestAsync::Result& result) {
                                    done(result.ok() && !result.image.isNull());
                                });
}

// Accepted once the engine has opened the stream, which takes its first bytes.
void player(const Endpoint& at, const Fixture&, QObject* context, std::function<void(bool)> done) {
    auto* engine = new MpvPlayer(context);
    auto answered = std::make_shared<bool>(false);
    const auto finish = [engine, answered, done](bool accepted) {
        if (*answered)
            return;
        *answered = true;
        done(accepted);
        engine->deleteLater();
    };
    // Without a picture surface the engine ends the file after opening it; it has read the
    // stream's header by then.
    QObject::connect(engine, &MpvPlayer::playingChanged, engine, [finish](bool playing) {
        if (playing)
            finish(true);
    });
    QObject::connect(engine, &MpvPlayer::errorOccurred, engine, [finish](int) { finish(false); });
    engine->open(at.files + QStringLiteral("/video/demo.mp4"));
}
#endif

const std::vector<std::pair<const char*, ClientRun>>& clients() {
    static const std::vector<std::pair<const char*, ClientRun>> all{
        {"api post", apiPost},
        {"line selection", lineSelection},
        {"image upload", imageUpload},
        {"video upload", videoUpload},
        {"pre-signed put", presignedPut},
        {"download", download},
#ifdef VEXA_WEB_ROW
        {"web page", webPage},
#endif
#ifdef VEXA_TLS_MATRIX_FRAME
        {"picture", picture},
        {"player", player},
#endif
    };
    return all;
}

/// The certificate a listener presents; nullopt stands for the stand-in's own (trusted) one.
using CertMaker = std::function<std::optional<CertFactory::Credential>(const StandinServer&)>;

const std::vector<std::pair<const char*, CertMaker>>& certificates() {
    static const std::vector<std::pair<const char*, CertMaker>> all{
        {"good", [](const StandinServer&) { return std::optional<CertFactory::Credential>(); }},
        {"other host",
         [](const StandinServer& s) {
             CertFactory::LeafOptions o;
             o.commonName = "other.test";
             o.dnsNames = {"other.test"};
             o.ipAddresses = {};
             return std::optional(CertFactory::issue(s.ca(), o));
         }},
        {"expired",
         [](const StandinServer& s) {
             CertFactory::LeafOptions o;
             o.notBeforeOffset = -2 * 86400;
             o.notAfterOffset = -3600;
             return std::optional(CertFactory::issue(s.ca(), o));
         }},
        {"self-signed",
         [](const StandinServer&) { return std::optional(CertFactory::selfSigned({})); }},
        {"foreign CA",
         [](const StandinServer&) {
             return std::optional(CertFactory::issue(CertFactory::makeCa("Foreign CA"), {}));
         }},
    };
    return all;
}

} // namespace

class TestTlsMatrix : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::map<QString, Endpoint> m_endpoints;
    Fixture m_fixture;

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 1;
        options.holdMs = 3000;
        m_server = startServer(options);
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        QVERIFY(m_box);
        LineSelection::setConnectivitySource([] { return LineSelection::Connectivity::Connected; });
        m_server->putFile("/pkg/m.bin", std::string(100000, 'p'), "application/octet-stream");
#ifdef VEXA_WEB_ROW
        // The web engine trusts the NSS store of its home: one of this test's own, holding the
        // stand-in's CA only.
        m_server->putFile("/web/matrix.html", kWebPage, "text/html; charset=utf-8");
        const QString nssDir = m_dir.filePath(QStringLiteral(".pki/nssdb"));
        QVERIFY(QDir().mkpath(nssDir));
        const QString db = QStringLiteral("sql:") + nssDir;
        QCOMPARE(
            QProcess::execute(QStringLiteral(NSS_CERTUTIL), {"-N", "-d", db, "--empty-password"}),
            0);
        QCOMPARE(QProcess::execute(QStringLiteral(NSS_CERTUTIL),
                                   {"-A", "-d", db, "-n", "orvane-standin", "-t", "C,,", "-i",
                                    q(m_server->caFile())}),
                 0);
        qputenv("HOME", m_dir.path().toUtf8());
#endif
#ifdef VEXA_TLS_MATRIX_FRAME
        ImageTest::serve(*m_server, "/img/m.png",
                         ImageTest::encipher(ImageTest::png(QSize(40, 30), Qt::darkCyan)));
#endif

        const Json& config = m_server->fixtures().get("config")["config"];
        m_fixture = {m_box.get(), m_dir.path(), q(config["upload_img_key"].get<std::string>()),
                     q(config["upload_mp4_key"].get<std::string>()), m_server.get()};

        const QString goodLine = q(m_server->lineUrl(0));
        for (const auto& [name, make] : certificates()) {
            const std::optional<CertFactory::Credential> cert = make(*m_server);
            Endpoint at{goodLine, q(m_server->filesUrl()), goodLine};
            if (cert) {
                const int line = m_server->addLine({}, *cert);
                QVERIFY(line > 0);
                at.line = q(m_server->lineUrl(line));
                at.files = q(m_server->addFileServer(*cert));
                QVERIFY(!at.files.isEmpty());
            }
            m_endpoints[QString::fromLatin1(name)] = at;
        }
    }

    void cleanupTestCase() {
        LineSelection::setConnectivitySource({});
        AppGlobal::settingsBox = nullptr;
        NetworkHttp::_apiDio().closeConnections();
        NetworkHttp::_uploadDio().closeConnections();
        QTest::qWait(50);
        m_server.reset();
    }

    void onlyTheGoodCertificateIsAccepted_data() {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("certificate");
        for (int c = 0; c < int(clients().size()); ++c) {
            for (const auto& [name, make] : certificates())
                QTest::addRow("%s, %s", clients()[c].first, name) << c << QString::fromLatin1(name);
        }
    }

    void onlyTheGoodCertificateIsAccepted() {
        QFETCH(int, client);
        QFETCH(QString, certificate);
        const bool trusted = certificate == u"good";
        m_server->log().clear();

        int calls = 0;
        bool accepted = false;
        QObject context;
        clients()[size_t(client)].second(m_endpoints.at(certificate), m_fixture, &context,
                                         [&](bool result) {
                                             ++calls;
                                             accepted = result;
                                         });
        // The web page's first run starts the helper and its engine.
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
        QCOMPARE(accepted, trusted);
        // No second answer, and no late attempt that gets through some other way.
        QTest::qWait(150);
        QCOMPARE(calls, 1);

        const std::vector<Json> arrived = m_server->log().entries();
        if (trusted) {
            QVERIFY(!arrived.empty());
        } else {
            QVERIFY2(arrived.empty(), arrived.empty() ? "" : arrived.front().dump().c_str());
        }
    }
};

QTEST_GUILESS_MAIN(TestTlsMatrix)
#include "test_tls_matrix.moc"
