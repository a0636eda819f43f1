// The stand-in server over real TLS: signed requests in, enciphered envelopes out, probes,
// faults, the file server, certificates and the executable.
#include "build_settings.h"
#include "core/demo_content.h"
#include "core/envelope_codec.h"
#include "core/standin_server.h"
#include "model/config_model.h"
#include "model/response_model.h"
#include "model/user_model.h"
#include "model_kinds.h"
#include "net/enc_decrypt.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

// One reply cut down to what the tests compare. A default-constructed value stands for an empty
// httplib result, whether the connection, the certificate check or the read failed, so status 0
// can't be mistaken for an HTTP code. The helpers fill it by position, so the order of the members
// matters.
struct Answer {
    int status = 0; // 0: no answer
    std::string body;
    std::string contentType;
};

// Sent with each form post and also compared word for word with the logged content_type in
// signedRequestGetsEnvelope.
const char* kFormType = "application/x-www-form-urlencoded;charset=utf-8";

// An empty token makes the request a guest's. Tests add their own keys to the returned object
// before it is enciphered, because a finished body can't be extended without breaking its
// signature.
Json identity(const std::string& token = "") {
    Json m = Json::object();
    m["oauth_id"] = "d41d8cd98f00b204e9800998ecf8427e";
    m["bundleId"] = "com.pwa.vexa";
    m["version"] = "1.4.0";
    m["oauth_type"] = "windows";
    m["token"] = token;
    return m;
}

// Serialises the parameters and lets the client's own code encipher and sign them. The result is a
// form with client, timestamp, data and sign, the sign last; refusedBodies_data cuts and edits the
// text on that assumption.
QByteArray signedBody(const Json& params) {
    return EncDecrypt::encryptReqParams(QByteArray::fromStdString(EnvelopeCodec::dump(params)));
}

// The client's own strict models over a reply envelope.
std::optional<ResponseModel<ConfigModel>> asConfig(const Json& envelope) {
    return ResponseModel<ConfigModel>::fromJson(envelope, ConfigModel::fromJson);
}

// An empty result means that the strict model refused the envelope. The faults test depends on
// that for an envelope whose data is a bare number.
std::optional<ResponseModel<UserModel>> asUser(const Json& envelope) {
    return ResponseModel<UserModel>::fromJson(envelope, UserModel::fromJson);
}

// A file that can't be opened gives a null value and malformed text gives a discarded one, since
// the parser is told not to throw. Neither contains "requests", so the caller's first check fails
// cleanly in both cases.
Json readVectors() {
    QFile f(VEXA_TEST_DATA_DIR "/vectors/envelope.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

} // namespace

// One running server is shared by the test functions, which Qt Test runs in the order they are
// declared. Between them cleanup resets just the faults, the probes and the log: sessions, the
// backup list text, stored files and added lines stay for the tests that follow.
class StandinServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void knownBodiesAreAccepted();
    void signedRequestGetsEnvelope();
    void refusedBodies_data();
    void refusedBodies();
    void unknownRouteIsJson404();
    void configReply();
    void userInfoByToken();
    void probeBehaviours_data();
    void probeBehaviours();
    void faults_data();
    void faults();
    void faultUsedUpAndEveryRoute();
    void fileServerAndAdmin();
    void qtClientTrustsOnlyTheCa();
    void certsFolderIsReused();
    void executablePrintsAddresses();
    void takenPortStopsTheSecondStandin();

private:
    Answer post(int line, const std::string& path, const QByteArray& body, int timeoutSec = 5);
    Answer call(const std::string& path, const Json& params, int line = 0);
    Answer get(const std::string& path);
    Json envelopeOf(const Answer& a);

    std::unique_ptr<StandinServer> m_server;
};

void StandinServerTest::initTestCase() {
    StandinServer::Options options;
    options.lines = 3;
    // Stays well above the 1-second read time-out in probeBehaviours, so the client gives up first
    // when a probe is set to "none".
    options.holdMs = 3000;
    m_server = std::make_unique<StandinServer>(options);
    std::string error;
    // If this fails, Qt Test runs none of the test functions, so they may take a started server
    // for granted.
    QVERIFY2(m_server->start(&error), error.c_str());
    QCOMPARE(m_server->lineCount(), 3);
}

void StandinServerTest::cleanupTestCase() {
    m_server.reset();
}

// Qt Test calls this after each test function and after each data row. The tests count log entries
// exactly, such as one per refused body or three per probe row, so an entry left over from an
// earlier row would break them.
void StandinServerTest::cleanup() {
    m_server->faults().clearAll();
    for (int i = 0; i < m_server->lineCount(); ++i)
        m_server->setProbe(i, ProbeBehaviour::ok());
    m_server->log().clear();
}

Answer StandinServerTest::post(int line, const std::string& path, const QByteArray& body,
                               int timeoutSec) {
    httplib::SSLClient client("127.0.0.1", m_server->linePort(line));
    client.set_ca_cert_path(m_server->caFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_read_timeout(timeoutSec, 0);
    auto res = client.Post((std::string(StandinServer::kApiPrefix) + path).c_str(),
                           body.toStdString(), kFormType);
    if (!res)
        return {};
    return {res->status, res->body, res->get_header_value("Content-Type")};
}

// Enciphers and signs the parameters, then posts them. The line comes last here but first in post.
Answer StandinServerTest::call(const std::string& path, const Json& params, int line) {
    return post(line, path, signedBody(params));
}

// Fetches from the file server, which has its own port and takes the path as it is, without the
// API prefix that post adds.
Answer StandinServerTest::get(const std::string& path) {
    // The port is whatever follows the last colon of the address: one that ends in ":8443" gives
    // 8443. An address without a port would make stoi throw.
    httplib::SSLClient client(
        "127.0.0.1", std::stoi(m_server->filesUrl().substr(m_server->filesUrl().rfind(':') + 1)));
    client.set_ca_cert_path(m_server->caFile().c_str());
    client.enable_server_certificate_verification(true);
    auto res = client.Get(path.c_str());
    if (!res)
        return {};
    return {res->status, res->body, res->get_header_value("Content-Type")};
}

Json StandinServerTest::envelopeOf(const Answer& a) {
    // Read the way the client reads a reply: the JSON object's "data" text deciphered.
    const Json reply = Json::parse(a.body, nullptr, false);
    // A reply with no text under "data" gives a null value, as does text that can't be deciphered.
    // Looking up a key in such a returned temporary yields null again, so a comparison with an
    // expected status or message fails instead of passing by accident.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_string())
        return {};
    const auto text = EncDecrypt::decryptResData(reply);
    if (!text)
        return {};
    // Deciphered text that isn't JSON comes back as a discarded value, not as an exception.
    return Json::parse(text->toStdString(), nullptr, false);
}

void StandinServerTest::knownBodiesAreAccepted() {
    // Bodies computed by an independent implementation, sent byte for byte: their "data" holds
    // "+" and "/", which a percent-decoding server would corrupt.
    const Json vectors = readVectors();
    QVERIFY(vectors.contains("requests"));
    for (const auto& v : vectors["requests"]) {
        const std::string body = v["body"].get<std::string>();
        // Form decoding turns "+" into a space, so a vector without one would pass even on a
        // server that decodes the body. This keeps the vectors meaningful.
        QVERIFY(body.find('+') != std::string::npos);
        const Answer a = post(0, "/api/user/userInfo", QByteArray::fromStdString(body));
        QCOMPARE(a.status, 200);
        // The body just sent is the newest entry, which requires the server to have logged the
        // request by the time its reply has been read.
        const auto logged = m_server->log().entries().back();
        // Both sides are parsed and dumped again, so spacing in the vector file doesn't matter,
        // while values and number kinds do.
        QCOMPARE(logged["params"].dump(), Json::parse(v["json"].get<std::string>()).dump());
    }
}

void StandinServerTest::signedRequestGetsEnvelope() {
    // The extra parameters are picked to break careless handling: text outside ASCII, quotes and a
    // backslash that JSON must escape, the form's own separators, a whole number held as a real,
    // and a null. They must all survive dumping, enciphering, the form and the server's parsing.
    Json params = identity();
    params["word"] = "猫 \"quoted\" back\\slash+/=&";
    params["price"] = 4.0;
    params["page"] = 1;
    params["none"] = nullptr;
    const Answer a = call("/api/user/userInfo", params);
    QCOMPARE(a.status, 200);
    QCOMPARE(QString::fromStdString(a.contentType), QStringLiteral("application/json"));
    const Json reply = Json::parse(a.body);
    // An accepted request gets an outer object with nothing but the enciphered text. Status and
    // message are found only inside it, unlike in the plain refusals that refusedBodies checks.
    QCOMPARE(reply.size(), size_t(1));
    QVERIFY(reply["data"].is_string());

    const Json envelope = envelopeOf(a);
    QCOMPARE(envelope["status"], Json(1));
    QCOMPARE(envelope["msg"], Json(""));
    // Sorted keys would put "data" first. This holds only while Json keeps insertion order and the
    // server writes "status" before the rest.
    QCOMPARE(envelope.begin().key(), std::string("status"));
    QCOMPARE(envelope["data"]["username"], Json(""));

    // The log keeps the parameters exactly, with their kinds (4.0 stays a real number).
    const auto entries = m_server->log().entriesFor("/api/user/userInfo");
    QCOMPARE(entries.size(), size_t(1));
    // Comparing dumps is stricter than comparing values: 4.0 equals 4 as a value, but they print
    // as "4.0" and "4".
    QCOMPARE(entries[0]["params"].dump(), params.dump());
    QVERIFY(entries[0]["params"]["price"].is_number_float());
    QCOMPARE(entries[0]["status"], Json(200));
    QCOMPARE(entries[0]["line"], Json(0));
    QCOMPARE(entries[0]["content_type"], Json(kFormType));
}

// Each row spoils one thing in an otherwise good request. The 403 rows have a missing signature or
// one that no longer fits the body; the 400 rows are either no form at all or carry a correct
// signature over data that can't be used.
void StandinServerTest::refusedBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QByteArray good = signedBody(identity());
    QByteArray flipped = good;
    // The sign is the last field, so changing the final character damages it and nothing else. A
    // trailing "0" becomes "1" and any other character becomes "0", which guarantees a real
    // change.
    flipped[flipped.size() - 1] = flipped.endsWith('0') ? '1' : '0';
    const QByteArray noSign = good.left(good.indexOf("&sign="));
    QByteArray otherTime = good;
    // Puts a 9 in front of the timestamp, so 1700000000 would become 91700000000. The form stays
    // well made, and only the signature, which covers the timestamp, can give the change away.
    otherTime.replace("timestamp=", "timestamp=9");
    // A body percent-encoded on the way: the signature is over the raw Base64.
    QByteArray encoded = good;
    // Encoding every "=" also hits the ones between field names and values. The next replacements
    // put those four back, so they have to come afterwards; what remains encoded lies inside the
    // values.
    encoded.replace("+", "%2B").replace("/", "%2F").replace("=", "%3D");
    encoded.replace("client%3D", "client=").replace("&timestamp%3D", "&timestamp=");
    encoded.replace("&data%3D", "&data=").replace("&sign%3D", "&sign=");
    // Had the good body no "+", "/" or padding "=" in its data, both bodies would be the same and
    // the row would expect a refusal for a valid request.
    QVERIFY(encoded != good);

    // Signed correctly, but the data is not our cipher or not a JSON object.
    const auto signedWith = [](const QByteArray& data) {
        // The signature is computed over the same client, data and timestamp that go into the form
        // below. If one of them differed, the row would end in 403 before its bad data mattered.
        Json m = Json::object();
        m["client"] = "pwa";
        m["data"] = data.toStdString();
        m["timestamp"] = "1700000000";
        return "client=pwa&timestamp=1700000000&data=" + data +
               "&sign=" + EncDecrypt::toSign(m).toLatin1();
    };
    // Uses the real key and iv, so deciphering succeeds and only the check for a JSON object is
    // left to refuse the text.
    const auto enciphered = [](const QByteArray& plain) {
        return EncDecrypt::aesEncrypt(plain, BuildSettings::key, BuildSettings::iv)->toBase64();
    };

    QTest::newRow("wrong sign") << flipped << 403 << "bad signature";
    QTest::newRow("missing sign") << noSign << 403 << "missing signature";
    QTest::newRow("timestamp changed") << otherTime << 403 << "bad signature";
    QTest::newRow("percent-encoded data") << encoded << 403 << "bad signature";
    QTest::newRow("not a form") << QByteArray("{\"client\":\"pwa\"}") << 400 << "bad form";
    QTest::newRow("not base64") << signedWith("abc$") << 400 << "undecipherable data";
    // Sixteen bytes are valid Base64 content and exactly one AES block, so the length is fine and
    // the failure has to come from the deciphered padding.
    QTest::newRow("bad padding") << signedWith(QByteArray(16, 'A').toBase64()) << 400
                                 << "undecipherable data";
    QTest::newRow("not json") << signedWith(enciphered("hello")) << 400 << "undecipherable data";
    QTest::newRow("json array") << signedWith(enciphered("[1,2]")) << 400 << "undecipherable data";
}

// Refusals are not enciphered, so the reply is parsed directly; envelopeOf would return null for
// it because its "data" is null. The log is expected to keep the refused request too.
void StandinServerTest::refusedBodies() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    const Answer a = post(1, "/api/user/userInfo", body);
    QCOMPARE(a.status, status);
    // The refusal is a plain envelope the client can still read as a reply.
    const Json reply = Json::parse(a.body, nullptr, false);
    QCOMPARE(reply["status"], Json(0));
    QVERIFY(reply["data"].is_null());
    const auto entries = m_server->log().entries();
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries[0]["status"], Json(status));
    // The parameters are null for every row, the badly signed ones included. The error is compared
    // by its beginning, which leaves room for details after it.
    QVERIFY(entries[0]["params"].is_null());
    QVERIFY(QString::fromStdString(entries[0]["error"].get<std::string>()).startsWith(error));
}

// The request itself is correctly signed, so even the 404 comes back enciphered and is read with
// envelopeOf, unlike the plain refusals of bad bodies.
void StandinServerTest::unknownRouteIsJson404() {
    const Answer a = call("/api/nothing/here", identity());
    QCOMPARE(a.status, 404);
    const Json e = envelopeOf(a);
    QCOMPARE(e["status"], Json(0));
    QVERIFY(!e["msg"].get<std::string>().empty());
}

// Checks the reply at three levels: the kinds of its fields, where an empty mismatch text means
// that they fit, then the client's strict model, then the values, which must name the addresses of
// this running server.
void StandinServerTest::configReply() {
    const Json e = envelopeOf(call("/api/home/config", identity()));
    QCOMPARE(e["status"], Json(1));
    const Json& config = e["data"];
    QCOMPARE(ModelKinds::mismatch(config, "Config"), QString());
    const auto model = asConfig(e);
    QVERIFY(model && model->data.config);
    QCOMPARE(model->data.config->lines_url.size(), m_server->lineCount());
    QVERIFY(config["timestamp"].get<long long>() > 1700000000);
    // Arrays are compared element by element, so the reply must list the lines in the same order
    // as lineUrls.
    Json lines = Json::array();
    for (const auto& url : m_server->lineUrls())
        lines.push_back(url);
    QCOMPARE(config["config"]["lines_url"], lines);
    QCOMPARE(config["config"]["github_url"], Json(m_server->backupListUrl()));
    // rfind with position 0 can match only at the start, so this asks whether the address begins
    // with the file server's. The key is printed when the check fails.
    for (const char* key : {"img_upload_url", "mp4_upload_url", "img_base"})
        QVERIFY2(config["config"][key].get<std::string>().rfind(m_server->filesUrl(), 0) == 0, key);
    // The upload keys carry the "head" that the client strips.
    QVERIFY(config["config"]["upload_img_key"].get<std::string>().rfind("head", 0) == 0);
    // Becomes true as soon as some entry has current set to 1; several such entries would pass as
    // well.
    bool oneCurrent = false;
    for (const auto& r : config["rank_config"]) {
        QVERIFY(r["api_list"].get<std::string>().rfind("/api/", 0) == 0);
        oneCurrent = oneCurrent || r["current"] == 1;
    }
    QVERIFY(oneCurrent);
}

// A token that is empty, unknown or already ended gives the guest, recognised by an empty
// username, and not an error. The session is opened directly on the server's user table, so no
// login request is needed.
void StandinServerTest::userInfoByToken() {
    const Json guestReply = envelopeOf(call("/api/user/userInfo", identity()));
    QVERIFY(asUser(guestReply));
    const Json guest = guestReply["data"];
    QCOMPARE(ModelKinds::mismatch(guest, "User"), QString());
    QCOMPARE(guest["username"], Json(""));

    const Json someone = m_server->users().all().front();
    const std::string token = m_server->users().startSession(someone["uid"].get<long long>());
    const Json userReply = envelopeOf(call("/api/user/userInfo", identity(token), 2));
    QVERIFY(asUser(userReply));
    const Json user = userReply["data"];
    QCOMPARE(ModelKinds::mismatch(user, "User"), QString());
    QCOMPARE(user["uid"], someone["uid"]);
    QCOMPARE(user["nickname"], someone["nickname"]);

    const Json stranger = envelopeOf(call("/api/user/userInfo", identity("f00d")))["data"];
    QCOMPARE(stranger["username"], Json(""));
    // The same token named a user a moment ago, so the guest reply can only come from ending the
    // session.
    m_server->users().endSession(token);
    QCOMPARE(envelopeOf(call("/api/user/userInfo", identity(token)))["data"]["username"], Json(""));
}

void StandinServerTest::probeBehaviours_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("status"); // 0: no answer within the client's time-out
    QTest::addColumn<int>("minMs");

    QTest::newRow("200") << "200" << 200 << 0;
    QTest::newRow("204") << "204" << 204 << 0;
    QTest::newRow("404") << "404" << 404 << 0;
    // The delay has to fit between two limits: long enough to measure, yet below the 1-second
    // time-out that the test gives the client, or the row would end in status 0.
    QTest::newRow("slow") << "slow:400" << 200 << 400;
    // The lower bound equals the client's time-out. An early failure, such as a refused
    // connection, also gives status 0 but would come back too soon to pass.
    QTest::newRow("no answer") << "none" << 0 << 1000;
}

void StandinServerTest::probeBehaviours() {
    QFETCH(QString, setting);
    QFETCH(int, status);
    QFETCH(int, minMs);
    // Line 1 misbehaves; lines 0 and 2 keep answering 200 meanwhile.
    m_server->setProbe(1, *ProbeBehaviour::parse(setting.toStdString()));
    QElapsedTimer timer;
    timer.start();
    const Answer a = post(1, StandinServer::kCheckLinePath, signedBody(identity()), 1);
    QCOMPARE(a.status, status);
    QVERIFY(timer.elapsed() >= minMs);
    if (status == 200)
        QCOMPARE(envelopeOf(a)["status"], Json(1));
    if (status == 204)
        QVERIFY(a.body.empty());
    QCOMPARE(post(2, StandinServer::kCheckLinePath, signedBody(identity())).status, 200);
    QCOMPARE(post(0, StandinServer::kCheckLinePath, signedBody(identity())).status, 200);
    // The probe arrived (and was logged) even when it got no answer.
    const auto entries = m_server->log().entriesFor(StandinServer::kCheckLinePath);
    QCOMPARE(entries.size(), size_t(3));
    QCOMPARE(entries[0]["line"], Json(1));
    QCOMPARE(entries[0]["status"], Json(status));
    QCOMPARE(entries[0]["params"]["oauth_type"], Json("windows"));
}

void StandinServerTest::faults_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    // The text picks the branch in faults: "refusal:" followed by the expected message, or one of
    // the fixed markers. A marker that no branch knows lands in the last one and is checked as a
    // delayed normal reply.
    QTest::addColumn<QString>("expect"); // what the client must find in the reply

    QTest::newRow("refusal") << "refusal:维护中" << 200 << "application/json"
                             << "refusal:维护中";
    QTest::newRow("404 envelope") << "http404" << 404 << "application/json"
                                  << "refusal:接口不存在";
    QTest::newRow("token invalid") << "token-invalid" << 200 << "application/json"
                                   << "refusal:token无效";
    QTest::newRow("502") << "http502" << 502 << "text/html"
                         << "not json";
    QTest::newRow("html") << "html" << 200 << "text/html; charset=utf-8"
                          << "not json";
    QTest::newRow("array") << "array" << 200 << "application/json"
                           << "array";
    QTest::newRow("data number") << "data-number" << 200 << "application/json"
                                 << "data number";
    QTest::newRow("envelope data number") << "envelope-data-number" << 200 << "application/json"
                                          << "envelope data number";
    QTest::newRow("delay") << "delay:300" << 200 << "application/json"
                           << "normal";
}

void StandinServerTest::faults() {
    QFETCH(QString, setting);
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(QString, expect);
    m_server->faults().set("/api/user/userInfo", *Fault::parse(setting.toStdString()));
    QElapsedTimer timer;
    timer.start();
    const Answer a = call("/api/user/userInfo", identity());
    QCOMPARE(a.status, status);
    QCOMPARE(QString::fromStdString(a.contentType), contentType);
    // Parsed without exceptions because some rows answer with HTML; the discarded value is what
    // the "not json" rows look for.
    const Json body = Json::parse(a.body, nullptr, false);
    if (expect.startsWith("refusal:")) {
        const Json e = envelopeOf(a);
        QCOMPARE(e["status"], Json(0));
        // Skips the 8 characters of "refusal:", so "refusal:维护中" leaves "维护中" to compare with the
        // message.
        QCOMPARE(QString::fromStdString(e["msg"].get<std::string>()), expect.mid(8));
        QVERIFY(e["data"].is_null());
    } else if (expect == "not json") {
        QVERIFY(body.is_discarded());
    } else if (expect == "array") {
        QVERIFY(body.is_array());
    } else if (expect == "data number") {
        // Here the outer "data" is itself a number, so there is nothing to decipher and the plain
        // body is inspected.
        QVERIFY(body["data"].is_number_integer());
    } else if (expect == "envelope data number") {
        // In this case the outer reply is sound and the number sits inside the deciphered
        // envelope, beside a status of 1. Only the strict user model notices that it isn't a user.
        QCOMPARE(envelopeOf(a)["data"], Json(12345));
        QCOMPARE(envelopeOf(a)["status"], Json(1));
        QVERIFY(!asUser(envelopeOf(a)));
    } else {
        // The 300 repeats the figure in the "delay:300" row, so the two must change together.
        // Apart from the wait, the reply is the normal guest one.
        QVERIFY(timer.elapsed() >= 300);
        QCOMPARE(envelopeOf(a)["data"]["username"], Json(""));
    }
    // Only the route it was set on.
    QCOMPARE(envelopeOf(call("/api/home/config", identity()))["status"], Json(1));
    // Filtered by route, so the config request just made isn't counted.
    const auto logged = m_server->log().entriesFor("/api/user/userInfo");
    QCOMPARE(logged.size(), size_t(1));
    QVERIFY(logged[0].contains("fault"));
    QCOMPARE(logged[0]["status"], Json(status));
}

void StandinServerTest::faultUsedUpAndEveryRoute() {
    Fault once = Fault::of(Fault::Kind::BadGateway);
    // With one use allowed, the first request gets the 502 and the second the normal reply,
    // without anyone clearing the fault.
    once.times = 1;
    m_server->faults().set("/api/home/config", once);
    QCOMPARE(call("/api/home/config", identity()).status, 502);
    QCOMPARE(call("/api/home/config", identity()).status, 200);

    // The config route's own fault is spent by now, so the entry for every route decides both
    // answers.
    m_server->faults().set(FaultTable::kEveryRoute, Fault::of(Fault::Kind::TokenInvalid));
    QCOMPARE(envelopeOf(call("/api/home/config", identity()))["msg"], Json("token无效"));
    QCOMPARE(envelopeOf(call("/api/user/userInfo", identity()))["msg"], Json("token无效"));
}

void StandinServerTest::fileServerAndAdmin() {
    Answer a = get("/line.txt");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, m_server->lineUrl(0) + "\n");
    // The spaces and the CRLF must come back unchanged: the file server may not trim the text, so
    // that a client can be tested with untidy lists. The new text also stays after this test, as
    // cleanup doesn't restore it.
    m_server->setBackupListText("  " + m_server->lineUrl(2) + "\r\n");
    QCOMPARE(get("/line.txt").body, "  " + m_server->lineUrl(2) + "\r\n");
    QCOMPARE(get("/nothing.png").status, 404);
    // The length is given because the first byte is zero; built from the literal alone, the string
    // would be empty and the test would compare nothing.
    m_server->putFile("/img/x.bin", std::string("\x00\x01\x02", 3), "application/octet-stream");
    QCOMPARE(get("/img/x.bin").body, std::string("\x00\x01\x02", 3));
    QCOMPARE(m_server->log().entriesFor("/line.txt").size(), size_t(2));

    // The admin endpoints drive the same switches for the demo and child-process tests.
    httplib::SSLClient admin(
        "127.0.0.1", std::stoi(m_server->filesUrl().substr(m_server->filesUrl().rfind(':') + 1)));
    admin.set_ca_cert_path(m_server->caFile().c_str());
    admin.enable_server_certificate_verification(true);
    auto r = admin.Post("/admin/fault", R"({"path":"/api/home/config","setting":"refusal:停机"})",
                        "application/json");
    QVERIFY(r && r->status == 200);
    QCOMPARE(envelopeOf(call("/api/home/config", identity()))["msg"], Json("停机"));
    r = admin.Post("/admin/probe", R"({"line":2,"setting":"204"})", "application/json");
    QVERIFY(r && r->status == 200);
    QCOMPARE(post(2, StandinServer::kCheckLinePath, signedBody(identity())).status, 204);
    // There are three lines at this point, numbered 0 to 2, so 9 must be refused.
    r = admin.Post("/admin/probe", R"({"line":9,"setting":"204"})", "application/json");
    QVERIFY(r && r->status == 400);
    r = admin.Post("/admin/fault", R"({"path":"/api/home/config","setting":"explode"})",
                   "application/json");
    QVERIFY(r && r->status == 400);
    // The refusal set through the admin endpoint is still active, and the config request that
    // follows succeeds only if this removes it.
    r = admin.Post("/admin/faults/clear", "", "application/json");
    QCOMPARE(envelopeOf(call("/api/home/config", identity()))["status"], Json(1));
    // The session must belong to the same demo user that the chat post below names, since the
    // posted message is read back with this token.
    const std::string token = m_server->users().startSession(1001);
    // The reply doesn't matter. The request puts the token into the log's input, which gives the
    // later check that the log page doesn't show it something to find.
    call("/api/user/userInfo", identity(token));
    // A service-desk message of any text, here a picture naming an absurd size, in a chat.
    r = admin.Post("/admin/chat", R"({"user":"lin_xiaoyu","picture":"800_5000000"})",
                   "application/json");
    QVERIFY(r && r->status == 200);
    const Json chat = envelopeOf(call("/api/message/feedback", identity(token)))["data"];
    const Json posted = {{"status", 2},
                         {"messageType", 2},
                         {"message", m_server->filesUrl() + "/img/chat/welcome.jpg??800_5000000"}};
    QVERIFY(chat.is_array());
    // The message must be there exactly once. Only three fields are compared, so the chat may hold
    // other messages and its entries further fields.
    QCOMPARE(std::count_if(chat.begin(), chat.end(),
                           [&](const Json& m) {
                               return m["status"] == posted["status"] &&
                                      m["messageType"] == posted["messageType"] &&
                                      m["message"] == posted["message"];
                           }),
             1);
    r = admin.Post("/admin/chat", R"({"user":"nobody","message":"x"})", "application/json");
    QVERIFY(r && r->status == 400);
    r = admin.Get("/admin/log");
    QVERIFY(r && r->status == 200);
    QVERIFY(r->body.find("/api/home/config") != std::string::npos);
    QVERIFY(r->body.find(token) == std::string::npos);

    // No mail leaves the stand-in: a code it would have mailed is listed on its admin page,
    // and its reply does not carry it.
    r = admin.Get("/admin/mail");
    QVERIFY(r && r->status == 200);
    Json mailAsk = identity();
    mailAsk["username"] = "tester@orvane.net";
    const Json sent = envelopeOf(call("/api/account/sendEmailCode", mailAsk));
    QCOMPARE(sent["status"], Json(1));
    std::string code;
    {
        // The server's threads can use the same map, so it is read under the content's mutex. The
        // block releases the lock before the next request goes out. If no code was stored, the
        // lookup inserts an empty text and the length check below fails.
        std::lock_guard lock(m_server->content()->mutex);
        code = m_server->content()->emailCodes["tester@orvane.net"];
    }
    QCOMPARE(code.size(), size_t(6));
    QVERIFY(sent.dump().find(code) == std::string::npos);
    r = admin.Get("/admin/mail");
    QVERIFY(r && r->status == 200);
    QVERIFY(r->body.find("tester@orvane.net  " + code) != std::string::npos);
}

void StandinServerTest::qtClientTrustsOnlyTheCa() {
    // The client's own TLS stack, with the CA added and verification on, as the app does.
    const auto caCerts = QSslCertificate::fromPath(QString::fromStdString(m_server->caFile()));
    QCOMPARE(caCerts.size(), 1);

    // Each bad certificate is wrong in one respect, so a handshake that succeeds points to the
    // check that didn't work. Two are signed by the right CA, one for another host and one out of
    // date; the other two have no CA or a different one behind them.
    const auto& ca = m_server->ca();
    CertFactory::LeafOptions otherHost;
    otherHost.commonName = "other.test";
    otherHost.dnsNames = {"other.test"};
    otherHost.ipAddresses = {};
    CertFactory::LeafOptions expired;
    // Valid from two days ago, -172800 seconds, until one hour ago.
    expired.notBeforeOffset = -2 * 86400;
    expired.notAfterOffset = -3600;
    const int good = 0;
    const int wrongHost = m_server->addLine({}, CertFactory::issue(ca, otherHost));
    const int old = m_server->addLine({}, CertFactory::issue(ca, expired));
    const int self = m_server->addLine({}, CertFactory::selfSigned({}));
    const int foreign =
        m_server->addLine({}, CertFactory::issue(CertFactory::makeCa("Foreign CA"), {}));
    // Index 0 is the good line, so an added line must have an index above it.
    QVERIFY(wrongHost > 0 && old > 0 && self > 0 && foreign > 0);

    QNetworkAccessManager nam;
    // Posts a signed probe and returns the network error with the HTTP status, which is 0 if no
    // response came. The CA is added to this request's settings only, so the process-wide TLS
    // defaults stay as they were.
    const auto send = [&](int line, const QString& host) {
        QNetworkRequest req(QUrl(QStringLiteral("https://%1:%2/api.php/api/callback/checkLine")
                                     .arg(host)
                                     .arg(m_server->linePort(line))));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(caCerts);
        req.setSslConfiguration(ssl);
        req.setHeader(QNetworkRequest::ContentTypeHeader, kFormType);
        QNetworkReply* reply = nam.post(req, signedBody(identity()));
        // The spy can be attached after the post because the reply finishes from the event loop,
        // which runs in wait. If the wait runs out, the pair is no error with status 0, which
        // neither the good nor the bad lines accept.
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        const auto result = std::make_pair(
            reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        reply->deleteLater();
        return result;
    };
    QCOMPARE(send(good, "127.0.0.1"), std::make_pair(QNetworkReply::NoError, 200));
    // The default certificate has to cover the host name as well as the numeric address.
    QCOMPARE(send(good, "localhost"), std::make_pair(QNetworkReply::NoError, 200));
    for (int line : {wrongHost, old, self, foreign})
        QCOMPARE(send(line, "127.0.0.1").first, QNetworkReply::SslHandshakeFailedError);
    // Only the two good requests got through. The four failed handshakes ended before the client
    // sent its request, so they left no entry.
    QCOMPARE(m_server->log().entriesFor(StandinServer::kCheckLinePath).size(), size_t(2));
}

void StandinServerTest::certsFolderIsReused() {
    QTemporaryDir dir;
    const std::string certs = dir.filePath("certs").toStdString();
    const std::string caOut = dir.filePath("out-ca.pem").toStdString();
    std::string firstCa;
    // The first run finds no certificates and makes them, the second must read them back. The
    // server goes out of scope between the runs, so only the folder can carry the CA over.
    for (int run = 0; run < 2; ++run) {
        StandinServer::Options options;
        options.lines = 1;
        options.certsDir = certs;
        options.caOut = caOut;
        StandinServer server(options);
        std::string error;
        QVERIFY2(server.start(&error), error.c_str());
        // When caOut is set, caFile names that copy, and the copy is expected to hold the same
        // text as caPem.
        QCOMPARE(server.caFile(), caOut);
        QFile out(QString::fromStdString(caOut));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll().toStdString(), server.caPem());
        if (run == 0)
            firstCa = server.caPem();
        else
            QCOMPARE(server.caPem(), firstCa);
        // Extra certificates can still be issued from a CA read back from the folder.
        QVERIFY(server.ca().valid());
    }
    // Keeps only the read bits for group and others and expects none of them: the private key must
    // not be readable by other accounts.
    QCOMPARE(QFile(dir.filePath("certs/server.key")).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

void StandinServerTest::executablePrintsAddresses() {
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem");
    const QString logFile = dir.filePath("requests.jsonl");
    QProcess proc;
    // Faults from the environment, one of them replaced by a --fault option.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Two entries separated by ";", with a space and a trailing newline that must be tolerated.
    // The ",page:2" limits the second to requests whose page parameter is 2.
    env.insert("ORVANE_STANDIN_FAULTS",
               "/api/home/config=html; /api/user/userInfo=refusal:环境,page:2\n");
    proc.setProcessEnvironment(env);
    proc.start(STANDIN_SERVER_EXE, {"--lines", "2", "--ca-out", ca, "--log", logFile, "--fault",
                                    "/api/home/config=refusal:维护中", "--probe", "1=204"});
    QVERIFY(proc.waitForStarted());
    // Making its certificates takes a while on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(proc.canReadLine(), 60000);
    // The first line on standard output must be the complete JSON object with the addresses,
    // because a caller learns the ports from it.
    const QByteArray line = proc.readLine();
    const QJsonObject addresses = QJsonDocument::fromJson(line).object();
    QCOMPARE(addresses["lines"].toArray().size(), 2);
    QCOMPARE(addresses["ca"].toString(), ca);
    QVERIFY(addresses["backup_list"].toString().endsWith("/line.txt"));
    QVERIFY(QFile::exists(ca));

    const QUrl line0(addresses["lines"].toArray()[0].toString());
    const QUrl line1(addresses["lines"].toArray()[1].toString());
    // Does the work of post for the child process, which has its own ports and its own CA, so the
    // helpers bound to m_server can't reach it.
    const auto ask = [&](const QUrl& url, const std::string& path,
                         const Json& params = identity()) {
        httplib::SSLClient client("127.0.0.1", url.port());
        client.set_ca_cert_path(ca.toStdString().c_str());
        client.enable_server_certificate_verification(true);
        auto res =
            client.Post(("/api.php" + path).c_str(), signedBody(params).toStdString(), kFormType);
        return res ? Answer{res->status, res->body, res->get_header_value("Content-Type")}
                   : Answer{};
    };
    // The message shows that the command-line fault won over the "html" one from the environment,
    // which would have left nothing to decipher.
    QCOMPARE(envelopeOf(ask(line0, "/api/home/config"))["msg"], Json("维护中"));
    Json pageTwo = identity();
    pageTwo["page"] = 2;
    // The same route twice: without a page the fault is passed over and the reply is normal, with
    // page 2 it applies.
    QCOMPARE(envelopeOf(ask(line0, "/api/user/userInfo"))["status"], Json(1));
    QCOMPARE(envelopeOf(ask(line0, "/api/user/userInfo", pageTwo))["msg"], Json("环境"));
    QCOMPARE(ask(line1, StandinServer::kCheckLinePath).status, 204);
    QCOMPARE(ask(line0, StandinServer::kCheckLinePath).status, 200);

    ::kill(pid_t(proc.processId()), SIGTERM);
    QVERIFY(proc.waitForFinished(10000));
    // A normal exit with code 0 means that the program handled SIGTERM and shut down by itself; a
    // process killed by the signal would be reported as a crash.
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(proc.exitCode(), 0);
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // One line for each of the five requests made through ask, including the faulted ones and the
    // probe answered with 204.
    QCOMPARE(log.readAll().count('\n'), 5);
}

// A stand-in started on ports another one holds stops, saying which port is taken, instead of
// sharing the port (and its connections) with the first.
void StandinServerTest::takenPortStopsTheSecondStandin() {
    const int taken = m_server->linePort(0);
    QProcess proc;
    proc.start(STANDIN_SERVER_EXE,
               {"--lines", "1", "--demo", "off", "--port-base", QString::number(taken)});
    QVERIFY(proc.waitForStarted());
    // Making its certificates takes a while on a busy machine.
    if (!proc.waitForFinished(60000)) {
        ::kill(pid_t(proc.processId()), SIGTERM);
        proc.waitForFinished(10000);
        QFAIL("the second stand-in runs on a taken port");
    }
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(proc.exitCode(), 1);
    // No addresses may be printed when the start fails, or a caller would take them for a running
    // server.
    QCOMPARE(proc.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromUtf8(proc.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("cannot bind port %1").arg(taken)), qPrintable(said));
    // The first one still answers every request on it.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(post(0, StandinServer::kCheckLinePath, signedBody(identity())).status, 200);
}

// Provides an application object without a GUI, whose event loop the network and process classes
// need. The .moc file is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(StandinServerTest)
#include "test_standin_server.moc"
