// Uploads and the download: signs and forms against known answers, and what the stand-in's
// upload servers received over real TLS.
#include "net_test_support.h"

#include "build_settings.h"
#include "net/cancel_token.h"
#include "net/enc_decrypt.h"
#include "net/http_client.h"
#include "net/network_http.h"
#include "net/upload_form.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace NetTest;

namespace {

// What a completion callback reported. The calls are counted apart from the value because a null
// reply leaves value empty, just as no reply does: tests wait for calls to reach 1 and only then
// look at value.
template <class T> struct Outcome {
    int calls = 0;
    std::optional<T> value;
};

// Gives a null value when the file cannot be opened. Parsing runs with exceptions off, so
// malformed text comes back as a discarded value instead of throwing.
Json readVectors() {
    QFile f(VEXA_TEST_DATA_DIR "/vectors/envelope.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// A repeatable pattern that starts 7, 138, 13. Since 131 is odd, the bytes go through all 256
// values before they repeat, so lost, swapped or shifted data shows up in a comparison unless the
// shift is a multiple of 256.
QByteArray someBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

} // namespace

// One server and one temporary directory serve all the tests. A test starts a transfer through
// NetworkHttp, turns the event loop until the callback has run, and then reads the server's log to
// see what really arrived. The tests change global endpoints and server modes, which init() puts
// back before the next one.
class TestUploads : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Declared before m_box, which is opened on this directory: members are destroyed in reverse
    // order, so the box goes before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;

    QString files() const { return q(m_server->filesUrl()); }
    // Reads the key from the server's own fixtures, so the test holds no second copy that could
    // drift from it.
    QString configKey(const char* name) const {
        return q(m_server->fixtures().get("config")["config"][name].get<std::string>());
    }
    // The name on disk is a hash of the given name, because the tests use names with quotes, line
    // breaks and backslashes that a file system may refuse. The original name travels in
    // PickedFile next to the path. Writing the same name again replaces the earlier content. The
    // file is closed when f leaves scope, before the caller can start an upload from it.
    PickedFile writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("f-") + QString::number(qHash(name)));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return {name, path};
    }
    // The newest request logged for this path, or a null value when none arrived.
    Json lastEntry(const std::string& path) const {
        const auto entries = m_server->log().entriesFor(path);
        return entries.empty() ? Json() : entries.back();
    }

private slots:
    void initTestCase() {
        StandinServer::Options options;
        options.lines = 1;
        m_server = startServer(options);
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
    }

    // Runs before each test and each data row. The log has to start empty because tests count its
    // entries, and the endpoints are filled in again because the failure rows clear them.
    void init() {
        m_server->log().clear();
        m_server->uploads().clearModes();
        AppGlobal::imgUploadUrl = files() + UploadRoutes::kImagePath;
        AppGlobal::uploadImgKey = configKey("upload_img_key");
        AppGlobal::mp4UploadUrl = files() + UploadRoutes::kVideoPath;
        AppGlobal::uploadMp4Key = configKey("upload_mp4_key");
    }

    void cleanupTestCase() {
        AppGlobal::settingsBox = nullptr;
        // The client's connections are closed while the server still exists, and the short wait
        // turns the event loop so that both ends can handle the close before the server is
        // destroyed.
        NetworkHttp::_uploadDio().closeConnections();
        QTest::qWait(50);
        m_server.reset();
    }

    void signsMatchKnownAnswers() {
        const Json vectors = readVectors();
        // Without the check for an empty list, the loop below would pass having compared nothing.
        QVERIFY(vectors["uploads"].is_array() && !vectors["uploads"].empty());
        for (const Json& v : vectors["uploads"]) {
            const QString m = q(v["M"].get<std::string>());
            // The configured key is not used as it is: uploadKey() derives the form that both
            // signs take, and key_used pins that step on its own, so a wrong derivation is told
            // apart from a wrong sign.
            const QString key = UploadForm::uploadKey(q(v["key"].get<std::string>()));
            QCOMPARE(key, q(v["key_used"].get<std::string>()));
            QCOMPARE(UploadForm::pictureSign(m, key), q(v["picture_sign"].get<std::string>()));
            QCOMPARE(UploadForm::videoSign(m, key), q(v["video_sign"].get<std::string>()));
            QCOMPARE(UploadForm::videoFileName(m), q(v["video_file_name"].get<std::string>()));
        }
    }

    // An empty type means that no content type may be given. The type is built from the text after
    // the last dot, or from the whole name when there is no dot, which is why "photo" gives
    // image/photo and the last dot of "a.b.png" decides.
    void pictureContentTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("capitals kept") << "PHOTO.JPG"
                                       << "image/JPG";
        QTest::newRow("no dot") << "photo"
                                << "image/photo";
        QTest::newRow("last dot") << "a.b.png"
                                  << "image/png";
        QTest::newRow("Chinese name") << "猫咪.webp"
                                      << "image/webp";
        QTest::newRow("empty extension") << "photo."
                                         << "";
        QTest::newRow("blank in extension") << "x.jp g"
                                            << "";
        QTest::newRow("non-ASCII extension") << "照片"
                                             << "";
        QTest::newRow("header break") << "x.jpg\r\nX-Evil: 1"
                                      << "";
    }

    void pictureContentTypes() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const auto got = UploadForm::imageContentType(name);
        // A missing result is turned into an empty string so that it can be compared with the
        // empty type of the table.
        QCOMPARE(got ? QString::fromLatin1(*got) : QString(), type);
    }

    void pictureArrivesSignedInFieldOrder() {
        const QByteArray bytes = someBytes(20000);
        // This time and the one taken after the reply enclose the moment of sending, which the id
        // field must carry in milliseconds.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        Outcome<Json> out;
        QObject context;
        NetworkHttp::xfileUploadImage(writeFile("PHOTO.JPG", bytes), &context,
                                      [&](std::optional<Json> reply) {
                                          ++out.calls;
                                          out.value = std::move(reply);
                                      });
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 10000);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        // The reply is labelled as text and still read as JSON.
        QVERIFY(out.value);
        QCOMPARE((*out.value)["code"], Json(1));
        QVERIFY((*out.value)["msg"].is_string());

        const Json got = lastEntry(UploadRoutes::kImagePath);
        // The server's own verdict on the sign, independent of the recomputation at the end of
        // this test.
        QCOMPARE(got["sign_ok"], Json(true));
        QVERIFY(
            got["content_type"].get<std::string>().starts_with("multipart/form-data; boundary="));
        // An array in the order of arrival, so the fixed indexes below check the order of the
        // fields as well as their content.
        const Json& fields = got["fields"];
        QCOMPARE(fields.size(), size_t(4));
        QCOMPARE(fields[0]["name"], Json("id"));
        QCOMPARE(fields[1]["name"], Json("position"));
        QCOMPARE(fields[1]["value"], Json("upload"));
        QCOMPARE(fields[2]["name"], Json("sign"));
        QCOMPARE(fields[3]["name"], Json("cover"));
        QCOMPARE(fields[3]["filename"], Json("PHOTO.JPG"));
        QCOMPARE(fields[3]["content_type"], Json("image/JPG"));
        QCOMPARE(fields[3]["size"], Json(bytes.size()));
        const QString id = q(fields[0]["value"]);
        QVERIFY(id.toLongLong() >= before && id.toLongLong() <= after);
        // The sign is recomputed from the id that arrived, not from a clock reading here, since
        // the exact millisecond is known only from the request.
        QCOMPARE(q(fields[2]["value"]),
                 UploadForm::pictureSign(id, UploadForm::uploadKey(AppGlobal::uploadImgKey)));
    }

    // The sent column is the name with double quotes, backslashes, carriage returns and line feeds
    // dropped rather than escaped.
    void fileNameCannotBreakTheHeader_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        QTest::newRow("quote and line break") << "a\"b\r\nc.jpg"
                                              << "abc.jpg";
        // A backslash would escape the quote that follows it in the header value.
        QTest::newRow("backslashes") << "d\\e\\f.jpg"
                                     << "def.jpg";
        QTest::newRow("escaped quote") << "g\\\"h.jpg"
                                       << "gh.jpg";
    }

    void fileNameCannotBreakTheHeader() {
        QFETCH(QString, name);
        QFETCH(QString, sent);
        // The cleaning is checked directly first, then once more in what the server parsed, so a
        // failure shows whether the function or its use in the form is at fault.
        QCOMPARE(UploadForm::headerFileName(name), sent.toUtf8());
        Outcome<Json> out;
        QObject context;
        NetworkHttp::xfileUploadImage(writeFile(name, someBytes(10)), &context,
                                      [&](std::optional<Json> reply) {
                                          ++out.calls;
                                          out.value = std::move(reply);
                                      });
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 10000);
        QVERIFY(out.value);
        const Json got = lastEntry(UploadRoutes::kImagePath);
        QCOMPARE(got["sign_ok"], Json(true));
        QCOMPARE(q(got["fields"][3]["filename"]), sent);
        // The extension survives the cleaning, so the type is the same for all three names.
        QCOMPARE(got["fields"][3]["content_type"], Json("image/jpg"));
    }

    void videoArrivesSignedWithProgress() {
        const QByteArray bytes = someBytes(600000);
        Outcome<Json> out;
        qint64 lastSent = 0, lastTotal = 0;
        QObject context;
        NetworkHttp::xfileUploadMp4(
            writeFile("clip.mov", bytes),
            [&](qint64 sent, qint64 total) {
                lastSent = sent;
                lastTotal = total;
            },
            &context,
            [&](std::optional<Json> reply) {
                ++out.calls;
                out.value = std::move(reply);
            });
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 10000);
        QVERIFY(out.value);
        QCOMPARE((*out.value)["code"], Json(1));
        // The total counts the whole form, with its boundaries, headers and other fields, so it
        // must exceed the 600000 bytes of the file.
        QVERIFY(lastTotal > bytes.size());
        // The last report has to reach the total; progress that stops short would leave a bar
        // unfinished.
        QCOMPARE(lastSent, lastTotal);

        const Json got = lastEntry(UploadRoutes::kVideoPath);
        QCOMPARE(got["sign_ok"], Json(true));
        const Json& fields = got["fields"];
        QCOMPARE(fields.size(), size_t(4));
        // This one value feeds both the sign and the file name, so the two checks below tie them
        // to the timestamp that was actually sent.
        const QString m = q(fields[0]["value"]);
        QCOMPARE(fields[0]["name"], Json("timestamp"));
        QCOMPARE(fields[1]["value"], Json(BuildSettings::videoUploadId));
        QCOMPARE(q(fields[2]["value"]),
                 UploadForm::videoSign(m, UploadForm::uploadKey(AppGlobal::uploadMp4Key)));
        QCOMPARE(fields[3]["name"], Json("video"));
        // The picked name "clip.mov" is not passed on: the server sees the MD5 of the timestamp
        // with .mp4 added, and the type is video/mp4 in spite of the .mov extension.
        QCOMPARE(q(fields[3]["filename"]), EncDecrypt::md5(m) + ".mp4");
        QCOMPARE(fields[3]["content_type"], Json("video/mp4"));
        QCOMPARE(fields[3]["size"], Json(bytes.size()));
    }

    // The text in why selects the branch that sets up the failure, and its beginning also decides
    // whether a request is expected, so new rows must keep to these forms.
    void uploadsThatCannotSucceedGiveNull_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("why");
        QTest::newRow("picture before the configuration") << false << "no endpoint";
        QTest::newRow("video before the configuration") << true << "no endpoint";
        QTest::newRow("picture unreadable") << false << "no file";
        QTest::newRow("video unreadable") << true << "no file";
        QTest::newRow("picture refused") << false << "status 500";
        QTest::newRow("video refused") << true << "status 403";
        // A reply past the bound of API replies is not read, announced or not.
        QTest::newRow("picture reply past the bound") << false << "oversize";
        QTest::newRow("video reply past the bound, unannounced") << true << "oversize-chunked";
    }

    void uploadsThatCannotSucceedGiveNull() {
        QFETCH(bool, video);
        QFETCH(QString, why);
        PickedFile file = writeFile("p.png", someBytes(100));
        // Both endpoints are cleared whichever kind is sent; init() restores them for the next
        // row.
        if (why == u"no endpoint") {
            AppGlobal::imgUploadUrl.clear();
            AppGlobal::mp4UploadUrl.clear();
        } else if (why == u"no file") {
            file.path = m_dir.filePath("missing");
        } else if (why.startsWith(u"oversize")) {
            // One byte over the bound is the smallest reply that must be refused. The last
            // argument chooses the variant whose length is not announced, where the excess can
            // only be noticed while reading.
            m_server->faults().set(
                video ? UploadRoutes::kVideoPath : UploadRoutes::kImagePath,
                Fault::oversize(NetworkHttp::kMaxReplyBytes + 1, why == u"oversize-chunked"));
        } else {
            // The number starts at index 7, after "status ": "status 500" gives 500.
            m_server->uploads().setMode(video ? UploadRoutes::kVideoPath : UploadRoutes::kImagePath,
                                        {why.mid(7).toInt(), 0});
        }
        Outcome<Json> out;
        QObject context;
        auto done = [&](std::optional<Json> reply) {
            ++out.calls;
            out.value = std::move(reply);
        };
        if (video)
            NetworkHttp::xfileUploadMp4(file, {}, &context, done);
        else
            NetworkHttp::xfileUploadImage(file, &context, done);
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 10000);
        // Together with the wait above this shows that the failure was reported, once and as null,
        // and not silently dropped.
        QVERIFY(!out.value);
        const bool sent = why.startsWith(u"status") || why.startsWith(u"oversize");
        // Without an endpoint or a readable file nothing may reach the server. In the other rows
        // exactly one request is logged, so a refused upload is not repeated.
        QCOMPARE(m_server->log().entries().size(), size_t(sent ? 1 : 0));
    }

    // A result of -1 stands for a null status: only the accepted answer comes back as a number.
    void presignedPut_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("accepted") << 200 << 200;
        QTest::newRow("forbidden") << 403 << -1;
    }

    void presignedPut() {
        QFETCH(int, answer);
        QFETCH(int, result);
        m_server->uploads().setMode(UploadRoutes::kPutPrefix, {answer, 0});
        const QByteArray bytes = someBytes(300000);
        const QString url = files() + "/r2/videos/a1.mp4?X-Amz-Signature=abc123&X-Amz-Expires=600";
        Outcome<int> out;
        qint64 lastSent = 0;
        QObject context;
        CancelToken token;
        NetworkHttp::r2fileUploadMp4(
            url, QStringLiteral("a1.mp4"), &token, writeFile("a1.mp4", bytes),
            [&](qint64 sent, qint64) { lastSent = sent; }, &context,
            [&](std::optional<int> status) {
                ++out.calls;
                out.value = status;
            });
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 10000);
        QCOMPARE(out.value.value_or(-1), result);
        // The body is the bare file without a form around it, so progress ends at exactly 300000,
        // and it does so even when the answer is 403.
        QCOMPARE(lastSent, qint64(bytes.size()));
        const Json got = lastEntry("/r2/videos/a1.mp4");
        QCOMPARE(got["method"], Json("PUT"));
        QCOMPARE(got["content_type"], Json("video/mp4"));
        // The announced length is logged as header text and the received size as a number. Both
        // must match the file.
        QCOMPARE(got["content_length"], Json(std::to_string(bytes.size())));
        QCOMPARE(got["size"], Json(bytes.size()));
        // The entry lists X-Amz-Expires first although the url has it second, so the expected text
        // is not a plain copy of the url's query. Both values must arrive unchanged.
        QCOMPARE(got["query"], Json("X-Amz-Expires=600&X-Amz-Signature=abc123"));
    }

    void cancelledPutGivesNullOnce() {
        // The answer is held back for 800 ms, which leaves room to cancel at about 300 ms.
        m_server->uploads().setMode(UploadRoutes::kPutPrefix, {200, 800});
        Outcome<int> out;
        QObject context;
        CancelToken token;
        NetworkHttp::r2fileUploadMp4(files() + "/r2/c.mp4", QStringLiteral("c.mp4"), &token,
                                     writeFile("c.mp4", someBytes(1000)), {}, &context,
                                     [&](std::optional<int> status) {
                                         ++out.calls;
                                         out.value = status;
                                     });
        // Cancelled while the server is still deciding; its late answer must not count.
        QTest::qWait(300);
        token.cancel();
        QTRY_COMPARE_WITH_TIMEOUT(out.calls, 1, 2000);
        QVERIFY(!out.value);
        // With the 300 ms before the cancel this passes the 800 ms mark, so a late answer would
        // have raised calls to 2 by now.
        QTest::qWait(900);
        QCOMPARE(out.calls, 1);

        // A token cancelled before the start stops the transfer before anything is sent.
        Outcome<int> early;
        // The token cancelled above is passed again on purpose: it stays cancelled, and the
        // callback must still come, with null.
        NetworkHttp::r2fileUploadMp4(files() + "/r2/d.mp4", QStringLiteral("d.mp4"), &token,
                                     writeFile("d.mp4", someBytes(10)), {}, &context,
                                     [&](std::optional<int> status) {
                                         ++early.calls;
                                         early.value = status;
                                     });
        QTRY_COMPARE_WITH_TIMEOUT(early.calls, 1, 2000);
        QVERIFY(!early.value);
        QVERIFY(m_server->log().entriesFor("/r2/d.mp4").empty());
    }

    void downloadWritesTheWholeFileOrNothing() {
        const QByteArray bytes = someBytes(400000);
        m_server->putFile("/pkg/orvane-1.5.0.exe", bytes.toStdString(), "application/octet-stream");
        const QString target = m_dir.filePath("orvane-1.5.0.exe");
        qint64 lastGot = 0;
        int calls = 0;
        bool ok = false;
        QObject context;
        NetworkHttp::download(
            files() + "/pkg/orvane-1.5.0.exe", target, [&](qint64 got, qint64) { lastGot = got; },
            &context,
            [&](bool result) {
                ++calls;
                ok = result;
            });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QVERIFY(ok);
        // The last progress report must cover all 400000 bytes, and the file is then compared byte
        // by byte.
        QCOMPARE(lastGot, qint64(bytes.size()));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        const QString missing = m_dir.filePath("missing.exe");
        // The wait below would pass at once on the old count of 1. The variable ok still holds
        // true from the first download, so only the second callback can make the check for failure
        // pass.
        calls = 0;
        // The server was given no file under this path. The error reply must not end up on disk
        // under the target name.
        NetworkHttp::download(files() + "/pkg/missing.exe", missing, {}, &context,
                              [&](bool result) {
                                  ++calls;
                                  ok = result;
                              });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QVERIFY(!ok);
        QVERIFY(!QFile::exists(missing));
    }

    // The delivery travels through the table as an int and is turned back into the enum for
    // putFile(). A missing length alone is no failure: the chunked row must succeed with the full
    // content.
    void downloadCutOffLeavesNoFile_data() {
        QTest::addColumn<int>("delivery");
        QTest::addColumn<bool>("complete");
        using D = StandinServer::Delivery;
        QTest::newRow("closed halfway through its announced length") << int(D::CutOff) << false;
        QTest::newRow("chunks without a length") << int(D::Chunked) << true;
    }

    void downloadCutOffLeavesNoFile() {
        QFETCH(int, delivery);
        QFETCH(bool, complete);
        const QByteArray bytes = someBytes(600000);
        m_server->putFile("/pkg/cut.exe", bytes.toStdString(), "application/octet-stream",
                          StandinServer::Delivery(delivery));
        const QString target = m_dir.filePath(QStringLiteral("cut-%1.exe").arg(delivery));
        int calls = 0;
        // Starts as the opposite of the expected result, so the comparison can pass only if the
        // callback has set it.
        bool ok = !complete;
        QObject context;
        NetworkHttp::download(files() + "/pkg/cut.exe", target, {}, &context, [&](bool result) {
            ++calls;
            ok = result;
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 20000);
        QCOMPARE(ok, complete);
        QCOMPARE(QFile::exists(target), complete);
        if (complete) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
        // Nothing half-written is left beside it either.
        const QStringList left = QDir(m_dir.path()).entryList({"cut-*"}, QDir::Files);
        // The pattern also catches a partial file whose name merely begins like the target's.
        // After success the target must be the only match, after a cut-off there must be none.
        QCOMPARE(left, complete ? QStringList{QFileInfo(target).fileName()} : QStringList{});
        // Both rows share the directory, so a finished file left here would appear in the listing
        // of a later row. Removing a file that does not exist does no harm.
        QFile::remove(target);
    }
};

QTEST_GUILESS_MAIN(TestUploads)
#include "test_uploads.moc"
