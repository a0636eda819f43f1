// No secret in the logs: a child process runs a session of the service client (line selection,
// registration and login, requests, uploads, a download, and failures of each kind) with every
// logging category enabled, and its whole output is searched for every secret of the session:
// the token the stand-in issued, the password, the request bodies as the stand-in received them
// (parameters, enciphered "data", "sign", upload signs and file bytes, the pre-signed query) and
// the cipher settings.
#include "../core_net/net_test_support.h"

#include "build_settings.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

#include <vector>

using namespace NetTest;

namespace {

// The alphabet is plain ASCII, so a marker made here passes unchanged through JSON and
// percent-encoding and can be searched for as it stands. The bound 62 is 26 + 26 + 10 and is
// itself excluded, so the terminating NUL is never picked.
QString randomAlnum(int length) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QChar::fromLatin1(alphabet[QRandomGenerator::global()->bounded(62)]);
    return out;
}

// The text under `key`, "" when absent or not a text.
std::string text(const Json& map, const char* key) {
    // The is_object test comes first because value() throws on a JSON value that is not an object;
    // a null then falls through to the empty string.
    const Json v = map.is_object() ? map.value(key, Json()) : Json();
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The driver's own lines and the program's, without Qt's plug-in chatter: what a failure shows.
QByteArray sessionLines(const QByteArray& output) {
    QByteArray out;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("step:") || line.startsWith("driver failed") ||
            line.startsWith("vexa."))
            out += line + '\n';
    }
    return out;
}

// Listening without naming a port lets the system pick a free one; once the probe is closed, its
// number serves as an address where a connection is refused. Returns 0 when the probe cannot
// listen.
int closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestLogSecrets : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 1;
        m_server = startServer(options);
        QVERIFY(m_server);
    }

    void cleanupTestCase() { m_server.reset(); }

    void sessionLogsNoSecret() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString files = q(m_server->filesUrl());
        const QString password = randomAlnum(16);
        const QString paramMarker = QStringLiteral("kw") + randomAlnum(14) + QStringLiteral("秘");
        const QString bodyMarker = QStringLiteral("BODY") + randomAlnum(20);
        const std::string putUrl = UploadRoutes::presignedUrl(
            m_server->filesUrl(), "v.mp4", QDateTime::currentSecsSinceEpoch() + 600);
        // The 4 is the length of "sig=". The bad address below is cut at the same place, so it
        // differs from the good one in its signature alone.
        const QString putSignature = q(putUrl.substr(putUrl.find("sig=") + 4));
        const QString badSignature = randomAlnum(40);
        m_server->putFile("/pkg/log.bin", std::string(50000, 'd'), "application/octet-stream");
        // Must be set before the child starts: the driver quits if its click report gets a reply,
        // and the 502 line is looked for in the output.
        m_server->faults().set("/api/home/click_report", Fault::of(Fault::Kind::BadGateway));
        // Cleared so that the entries read later belong to this child's session only.
        m_server->log().clear();

        // The names must match those the driver looks up; it reads a missing one as an empty
        // string.
        Json input = {
            {"dir", dir.path().toStdString()},
            {"line", m_server->lineUrl(0)},
            {"backupUrl", m_server->backupListUrl()},
            {"deadLine", "https://127.0.0.1:" + std::to_string(closedPort()) + "/api.php"},
            {"username", "log" + randomAlnum(10).toStdString()},
            {"password", password.toStdString()},
            {"paramMarker", paramMarker.toStdString()},
            {"bodyMarker", bodyMarker.toStdString()},
            {"putUrl", putUrl},
            {"badPutUrl", putUrl.substr(0, putUrl.find("sig=") + 4) + badSignature.toStdString()},
            {"downloadUrl", (files + "/pkg/log.bin").toStdString()},
        };

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", "*.debug=true");
        // Puts the category first on each line, which both sessionLines and the "vexa.net: ..."
        // checks rely on.
        env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");
        env.insert("ORVANE_CA_FILE", q(m_server->caFile()));
        env.insert("HOME", dir.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(LOG_SECRETS_DRIVER), {});
        QVERIFY(child.waitForStarted());
        child.write(QByteArray::fromStdString(input.dump()));
        // The driver reads its input to the end before it starts, so it would wait until this
        // channel closes.
        child.closeWriteChannel();
        // Longer than the driver's own limit of 15 seconds, so a hung session ends with its
        // "time-out" line and exit code 3 rather than here without a word.
        QVERIFY(child.waitForFinished(20000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 sessionLines(output).constData());
        QVERIFY2(output.contains("step: done"), sessionLines(output).constData());
        // The categories were on: the failures of the session were logged.
        QVERIFY(output.contains("vexa.net: refused status 502"));
        QVERIFY(output.contains("vexa.net: refused status 403"));
        QVERIFY(output.contains("vexa.net: failed:"));

        // Each pair is a label and the secret; only the label is named when a check fails.
        std::vector<std::pair<QString, QString>> secrets = {
            {"password", password},
            {"request keys", paramMarker},
            {"upload bytes", bodyMarker},
            {"pre-signed query", putSignature},
            {"pre-signed query", badSignature},
            {"key", BuildSettings::key},
            {"iv", BuildSettings::iv},
            {"mediaKey", BuildSettings::mediaKey},
            {"mediaIv", BuildSettings::mediaIv},
            {"signSalt", BuildSettings::signSalt},
            {"video upload id", BuildSettings::videoUploadId},
        };
        for (const char* cipher : {BuildSettings::key, BuildSettings::iv, BuildSettings::mediaKey,
                                   BuildSettings::mediaIv}) {
            secrets.push_back({"cipher value, hex", QByteArray(cipher).toHex()});
            secrets.push_back({"cipher value, Base64", QByteArray(cipher).toBase64()});
        }
        const Json& config = m_server->fixtures().get("config")["config"];
        for (const char* key : {"upload_img_key", "upload_mp4_key"}) {
            const QString value = q(text(config, key));
            secrets.push_back({"upload key", value});
            // Also searched without its first four characters, in case the rest is logged alone.
            // The length check below thus needs a value of at least 12 characters.
            secrets.push_back({"upload key", value.mid(4)});
        }

        int tokens = 0, bodies = 0, uploadSigns = 0;
        QSet<QString> distinctTokens;
        for (const Json& entry : m_server->log().entries()) {
            const Json params = entry.value("params", Json());
            if (params.is_object()) {
                secrets.push_back({"request parameters", q(params.dump())});
                // Requests without a token are passed over, as an empty secret would fail the
                // length check below.
                if (const std::string token = text(params, "token"); !token.empty()) {
                    secrets.push_back({"token", q(token)});
                    distinctTokens.insert(q(token));
                    ++tokens;
                }
            }
            if (const Json form = entry.value("form", Json()); form.is_object()) {
                const QString data = q(text(form, "data"));
                secrets.push_back({"enciphered data", data});
                // In a percent-encoded body a "+" reads "%2B", so the raw text alone could miss
                // it.
                secrets.push_back({"enciphered data", QUrl::toPercentEncoding(data)});
                secrets.push_back({"sign", q(text(form, "sign"))});
                ++bodies;
            }
            if (const Json fields = entry.value("fields", Json()); fields.is_array()) {
                for (const Json& field : fields) {
                    if (text(field, "name") == "sign") {
                        secrets.push_back({"upload sign", q(text(field, "value"))});
                        ++uploadSigns;
                    }
                }
            }
        }
        // What the session must have sent for the search to mean anything.
        QVERIFY2(tokens >= 3, QByteArray::number(tokens));
        // The registration's token, then the login's.
        QCOMPARE(distinctTokens.size(), 2);
        // The driver makes seven request calls on the live line: registration, login,
        // configuration, search, click report and the user twice. The one to the closed port never
        // arrives.
        QVERIFY2(bodies >= 7, QByteArray::number(bodies));
        // One for the image and one for the video.
        QCOMPARE(uploadSigns, 2);

        // Both sides are lower-cased, so hex in capitals is found too.
        const QString seen = QString::fromUtf8(output).toLower();
        QStringList found;
        for (const auto& [what, secret] : secrets) {
            // An empty text is contained in any output and a very short one may match by chance; a
            // field missing from the log also fails here, under its label.
            QVERIFY2(secret.size() >= 8, qPrintable(what));
            if (seen.contains(secret.toLower()))
                found << what;
        }
        found.removeDuplicates();
        if (!found.isEmpty()) {
            QString shown = QString::fromUtf8(output);
            // Every secret is replaced by its label, such as <password>, before the output is
            // printed, so the failure report does not spill them itself.
            for (const auto& [what, secret] : secrets)
                shown.replace(secret, u'<' + what + u'>', Qt::CaseInsensitive);
            qWarning().noquote() << shown;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestLogSecrets)
#include "test_log_secrets.moc"
