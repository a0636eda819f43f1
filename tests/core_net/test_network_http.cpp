// The API client against the stand-in over real TLS: what reaches the server, how replies are
// read, and the token-invalid flow.
#include "net_test_support.h"

#include "api/api_hooks.h"
#include "model/json_text.h"
#include "model/response_model.h"
#include "model/user_model.h"
#include "net/enc_decrypt.h"
#include "net/http_client.h"
#include "net/network_http.h"
#include "store/base_store.h"
#include "store/util_eventbus.h"
#include "store/vexa_token.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <limits>
#include <vector>

#include <zlib.h>

using namespace NetTest;

namespace {

// What one call delivered. An empty body with done set means that the call failed; calls shows
// whether the callback ran more than once.
struct Outcome {
    bool done = false;
    int calls = 0;
    std::optional<Json> body;
};

// Starts a call and returns before it is answered; a test then waits on the record from the event
// loop. The callback shares ownership of the record, so a reply that comes after the test has
// given up still has somewhere to go.
std::shared_ptr<Outcome> post(const QString& path, const Json& data, QObject* context) {
    auto out = std::make_shared<Outcome>();
    NetworkHttp::post(path, data, context, [out](std::optional<Json> body) {
        out->done = true;
        ++out->calls;
        out->body = std::move(body);
    });
    return out;
}

// The user-info call's reading: "data" must be a map that makes a user.
std::optional<ResponseModel<UserModel>> asUser(const std::optional<Json>& body) {
    // A failed call has no envelope to read and gives no user, just as a reply with unfit data
    // does.
    if (!body)
        return std::nullopt;
    return ResponseModel<UserModel>::fromJson(*body,
                                              [](const Json& data) -> std::optional<UserModel> {
                                                  if (!data.is_object())
                                                      return std::nullopt;
                                                  return UserModel::fromJson(data);
                                              });
}

const QString kUserInfo = QStringLiteral("/api/user/userInfo");

// `text` deflated with `windowBits` (31 gzip, 15 zlib, -15 raw).
QByteArray deflated(const QByteArray& text, int windowBits) {
    // Zeroed, because zlib reads the allocator fields when the stream is set up and takes null to
    // mean its own allocator.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single deflate call below can finish the stream without
    // a loop. The bound depends on the settings of the stream, so it is asked for after the
    // set-up.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), Qt::Uninitialized);
    // zlib's input pointer is not const, but deflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the worst case down to what was written.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Some 120 KB of JSON-like text, which compresses well.
QByteArray sampleText() {
    // The comma after the last item means that the text is not valid JSON. That does no harm,
    // since the tests compare it as bytes and do not parse it.
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "{\"id\":" + QByteArray::number(i) + ",\"title\":\"第一条\"},";
    return text;
}

// `bytes` cut into three pieces, as a body may come.
QList<QByteArray> inPieces(const QByteArray& bytes) {
    // The division rounds down and the last piece takes the rest: 10 bytes give pieces of 3, 3 and
    // 4. The cuts pay no heed to characters or to compressed blocks, so the reader has to carry
    // its state from one piece to the next.
    const qsizetype third = bytes.size() / 3;
    return {bytes.left(third), bytes.mid(third, third), bytes.mid(2 * third)};
}

} // namespace

class TestNetworkHttp : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Stands before the box so that it is destroyed after it; the folder must outlast the open
    // box.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;

    std::vector<Json> logged(const char* path) const { return m_server->log().entriesFor(path); }

    // The user call sent straight through the API's client, its reply as the client hands it on.
    std::optional<HttpClient::Reply> sendUserInfo(bool decodeAside) {
        HttpClient::Request request;
        request.verb = "POST";
        request.url = QUrl(AppGlobal::currentLine + kUserInfo);
        // Null data adds no keys of its own, so the body holds the identity and the token. The
        // dereference needs parameters that can be built, which a stored token of another kind
        // would prevent.
        request.body = EncDecrypt::encryptReqParams(*NetworkHttp::requestParams(Json()));
        request.decodeAside = decodeAside;
        std::optional<HttpClient::Reply> reply;
        bool done = false;
        // No context is given, so the delivery is not tied to the life of an object.
        NetworkHttp::_apiDio().send(request, nullptr, [&](std::optional<HttpClient::Reply> r) {
            reply = std::move(r);
            done = true;
        });
        // Keeps the event loop running while it waits. An empty result stands both for a failed
        // request and for no answer within 30 s; the callers treat the two alike.
        if (!QTest::qWaitFor([&] { return done; }, 30000))
            return std::nullopt;
        return reply;
    }

private slots:
    void initTestCase() {
        StandinServer::Options options;
        // One line is enough, for no selection takes place here: init() sets the global line
        // itself.
        options.lines = 1;
        m_server = startServer(options);
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        QVERIFY(m_box);
    }

    void init() {
        m_server->faults().clearAll();
        m_server->log().clear();
        m_box->clear();
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        AppGlobal::userToken.clear();
        // As before the start page exists: while this is null, a token-invalid reply opens no
        // dialog.
        AppGlobal::appContext = nullptr;
        // A dialog set by an earlier test holds references to that test's locals, so it must not
        // survive into the next one.
        NetworkHttp::setTokenInvalidDialog({});
        wireApiHooks();
    }

    void cleanupTestCase() {
        AppGlobal::settingsBox = nullptr;
        // The client lets go of its connections, and the event loop gets a moment to act on it,
        // before the server is destroyed.
        NetworkHttp::_apiDio().closeConnections();
        QTest::qWait(50);
        m_server.reset();
    }

    // A fault is written as text for Fault::parse, and an empty one means an untouched reply. The
    // second column picks the reader, the third says whether it should give a model; the status
    // and the message count only when it does.
    void repliesAreReadByTheirBody_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("asUserModel");
        QTest::addColumn<bool>("model");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("msg");

        QTest::newRow("plain reply") << "" << true << true << 1 << "";
        // An error status does not spoil a reply whose body is an envelope: it is read like a
        // refusal, with status 0 and its message. The 502 further down gives no model.
        QTest::newRow("404 with a JSON envelope")
            << "http404:接口不存在" << false << true << 0 << "接口不存在";
        QTest::newRow("refusal") << "refusal:余额不足" << false << true << 0 << "余额不足";
        QTest::newRow("502") << "http502" << false << false << 0 << "";
        QTest::newRow("HTML body") << "html" << false << false << 0 << "";
        QTest::newRow("top-level array") << "array" << false << false << 0 << "";
        QTest::newRow("data not a text") << "data-number" << false << false << 0 << "";
        // Read as a user, so that the reader's own demand for a map is what turns the reply down.
        QTest::newRow("data of the wrong kind")
            << "envelope-data-number" << true << false << 0 << "";
    }

    void repliesAreReadByTheirBody() {
        QFETCH(QString, fault);
        QFETCH(bool, asUserModel);
        QFETCH(bool, model);
        QFETCH(int, status);
        QFETCH(QString, msg);
        if (!fault.isEmpty()) {
            std::string why;
            const auto f = Fault::parse(fault.toStdString(), &why);
            QVERIFY2(f, why.c_str());
            m_server->faults().set(kUserInfo.toStdString(), *f);
        }
        QObject context;
        auto out = post(kUserInfo, Json(), &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        // Just the part that both models share, so that one set of checks serves either reader.
        std::optional<ResponseStatus> reply;
        if (asUserModel) {
            if (const auto user = asUser(out->body))
                reply = *user;
        } else if (out->body) {
            if (const auto raw = RawResponseModel::fromJson(*out->body))
                reply = *raw;
        }
        QCOMPARE(reply.has_value(), model);
        if (reply) {
            QCOMPARE(reply->status, qint64(status));
            QCOMPARE(reply->msg, msg);
        }
        // One entry also shows that a reply which could not be read is not asked for again.
        QCOMPARE(logged("/api/user/userInfo").size(), size_t(1));
    }

    // The stored token takes precedence over the one in memory: it is the one sent, and the call
    // also copies it over the stale value.
    void callWithoutKeysSendsIdentityAndStoredToken() {
        QVERIFY(VexaToken::write(m_box.get(), QStringLiteral("tok-abc")));
        AppGlobal::userToken = QStringLiteral("stale-in-memory");
        QObject context;
        auto out = post(kUserInfo, Json(), &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(out->body);
        const auto entries = logged("/api/user/userInfo");
        QCOMPARE(entries.size(), size_t(1));
        // Compared as text, so the order counts too: the identity first, then the token.
        QCOMPARE(entries[0]["params"].dump(), identityWithToken("tok-abc").dump());
        QCOMPARE(entries[0]["content_type"],
                 Json("application/x-www-form-urlencoded;charset=utf-8"));
        QCOMPARE(AppGlobal::userToken, QStringLiteral("tok-abc"));
    }

    // The counterpart of the test above. With nothing stored the token goes out empty, and the one
    // in memory is neither sent nor cleared.
    void emptyBoxSendsEmptyTokenAndKeepsTheMemoryToken() {
        AppGlobal::userToken = QStringLiteral("kept");
        QObject context;
        auto out = post(kUserInfo, Json(), &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        const auto entries = logged("/api/user/userInfo");
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0]["params"].dump(), identityWithToken("").dump());
        QCOMPARE(AppGlobal::userToken, QStringLiteral("kept"));
    }

    // A key that the identity already has gets its new value where it stands, so "version" stays
    // third; new keys follow the token in the order in which the call gave them.
    void callKeysFollowAndReplaceInPlace() {
        QObject context;
        // The values are chosen to suffer from careless encoding: 4.0 must not become 4, and the
        // quote, the slash, the plus sign and the character outside ASCII must all come through
        // enciphering and form encoding intact.
        const Json data = Json::parse("{\"version\":\"9.9\",\"score\":4.0,\"page\":1,"
                                      "\"word\":\"猫\\\"/+\"}");
        auto out = post(kUserInfo, data, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        const Json params = logged("/api/user/userInfo").at(0)["params"];
        QCOMPARE(params.dump(),
                 std::string("{\"oauth_id\":\"d41d8cd98f00b204e9800998ecf8427e\","
                             "\"bundleId\":\"com.orvane.desktop\",\"version\":\"9.9\","
                             "\"oauth_type\":\"windows\",\"token\":\"\",\"score\":4.0,"
                             "\"page\":1,\"word\":\"猫\\\"/+\"}"));
        QVERIFY(params["score"].is_number_float());
    }

    void requestsThatCannotBeBuiltFailUnsent_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("numericToken");
        QTest::addColumn<QString>("data");
        const QString good = QStringLiteral("<line>");
        QTest::newRow("token of another kind") << good << true << "null";
        QTest::newRow("parameters not a map") << good << false << "[1,2]";
        QTest::newRow("no line chosen") << "" << false << "null";
        QTest::newRow("not a web address") << "file:///etc" << false << "null";
    }

    void requestsThatCannotBeBuiltFailUnsent() {
        QFETCH(QString, line);
        QFETCH(bool, numericToken);
        QFETCH(QString, data);
        AppGlobal::currentLine = line == u"<line>" ? q(m_server->lineUrl(0)) : line;
        // An integer under the token's key, where a text is expected.
        if (numericToken)
            QVERIFY(m_box->putInt(QStringLiteral("vexa_token"), 7));
        QObject context;
        auto out = post(kUserInfo, Json::parse(data.toStdString()), &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 5000);
        QVERIFY(!out->body);
        QCOMPARE(out->calls, 1);
        QVERIFY(m_server->log().entries().empty());
    }

    void nonFiniteNumbersFailUnsent_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("nested");
        const double inf = std::numeric_limits<double>::infinity();
        // NaN sits directly in the parameters, while the infinities sit in a map inside a list, so
        // a check that looked at the top level alone would miss them.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinity in a list") << inf << true;
        QTest::newRow("minus infinity in a list") << -inf << true;
    }

    void nonFiniteNumbersFailUnsent() {
        QFETCH(double, number);
        QFETCH(bool, nested);
        // JSON has no text for these: sent, they would arrive as null.
        const Json data = nested
                              ? Json{{"page", 1}, {"list", Json::array({1.5, Json{{"x", number}}})}}
                              : Json{{"price", number}};
        // The builder refuses the data by itself; the call below must then turn that refusal into
        // an ordinary failed reply.
        QVERIFY(!NetworkHttp::requestParams(data));
        QObject context;
        auto out = post(kUserInfo, data, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 5000);
        QVERIFY(!out->body);
        QCOMPARE(out->calls, 1);
        QVERIFY(m_server->log().entries().empty());
    }

    // The limits are chosen far from the figures they separate, so that a loaded machine does not
    // change the outcome; how fast it goes is for the benchmarks.
    void connectAndReceiveLimitsAreSeparate_data() {
        // Each row names both limits, in milliseconds, and how long the server holds its answer; 0
        // means that no delay is set.
        QTest::addColumn<bool>("silentPeer");
        QTest::addColumn<int>("connectLimitMs");
        QTest::addColumn<int>("serverDelayMs");
        QTest::addColumn<int>("receiveLimitMs");
        QTest::addColumn<bool>("answered");
        QTest::newRow("peer never completes the handshake") << true << 1000 << 0 << 60000 << false;
        // The wait for the answer is longer than the connect limit: that limit ended at the
        // handshake.
        QTest::newRow("slow answer inside the receive limit")
            << false << 2000 << 4000 << 30000 << true;
        // Here the receive limit is the short one: the request should fail after about 800 ms,
        // well before the answer due at 4000 ms and the connect limit of 20000 ms.
        QTest::newRow("silence beyond the receive limit") << false << 20000 << 4000 << 800 << false;
    }

    void connectAndReceiveLimitsAreSeparate() {
        QFETCH(bool, silentPeer);
        QFETCH(int, connectLimitMs);
        QFETCH(int, serverDelayMs);
        QFETCH(int, receiveLimitMs);
        QFETCH(bool, answered);
        // Accepts the TCP connection but has nothing that reads from it or replies, so a TLS
        // handshake begun with it cannot complete.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        if (serverDelayMs > 0)
            m_server->faults().set(kUserInfo.toStdString(), Fault::delay(serverDelayMs));

        // A client of its own, because the limits are fixed when a client is made and the API's
        // client has others to keep.
        HttpClient client({connectLimitMs, receiveLimitMs, HttpClient::Accept::Below500});
        HttpClient::Request request;
        request.verb = "POST";
        request.url =
            silentPeer
                ? QUrl(QStringLiteral("https://127.0.0.1:%1/api.php/x").arg(silent.serverPort()))
                : QUrl(AppGlobal::currentLine + kUserInfo);
        request.body = EncDecrypt::encryptReqParams(*NetworkHttp::requestParams(Json()));
        int calls = 0;
        std::optional<HttpClient::Reply> reply;
        QElapsedTimer clock;
        clock.start();
        client.send(request, nullptr, [&](std::optional<HttpClient::Reply> r) {
            ++calls;
            reply = std::move(r);
        });
        // Success or failure, the callback must come, and come once.
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
        const qint64 took = clock.elapsed();
        QCOMPARE(reply.has_value(), answered);
        // The limit that applied ran out, and the other (far longer) did not decide.
        const int applied = silentPeer ? connectLimitMs : receiveLimitMs;
        // With the figures above, the silent peer must fail between 900 ms and 60 s, and the
        // silent answer between 720 ms and 4 s.
        if (!answered) {
            // Coarse timers may fire up to 5 % early.
            QVERIFY2(took >= applied * 9 / 10, QByteArray::number(took));
            QVERIFY2(took < (silentPeer ? receiveLimitMs : serverDelayMs),
                     QByteArray::number(took));
        } else {
            // The answer took at least 4000 ms, twice the connect limit of that row, and still
            // came through.
            QVERIFY2(took >= serverDelayMs, QByteArray::number(took));
        }
        client.closeConnections();
    }

    void queuedRequestsAreNotFailedByTheConnectLimit() {
        // Qt runs six connections per host; the other requests wait for one of them longer than
        // the connect limit, and must still be sent and answered.
        // The limit leaves room for a slow handshake on a busy machine; the wait in the queue is
        // still twice as long.
        m_server->faults().set(kUserInfo.toStdString(), Fault::delay(5000));
        HttpClient client({2500, 30000, HttpClient::Accept::Below500});
        const QByteArray body = EncDecrypt::encryptReqParams(*NetworkHttp::requestParams(Json()));
        // Six are sent at once and three are left to wait about 5 s for a free connection, against
        // a connect limit of 2.5 s.
        constexpr int kRequests = 9;
        std::vector<int> statuses;
        for (int i = 0; i < kRequests; ++i) {
            HttpClient::Request request;
            request.verb = "POST";
            request.url = QUrl(AppGlobal::currentLine + kUserInfo);
            request.body = body;
            client.send(request, nullptr, [&](std::optional<HttpClient::Reply> r) {
                // A failed request is entered as 0, so the wait below still ends at nine outcomes
                // and the comparison then shows the failure.
                statuses.push_back(r ? r->status : 0);
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(statuses.size()), kRequests, 30000);
        QCOMPARE(statuses, std::vector<int>(kRequests, 200));
        client.closeConnections();
    }

    // With the length announced, the client can refuse on the headers alone; in chunks no total is
    // given, so it has to count what arrives. The bound must hold both ways.
    void oversizeRepliesFailUnheld_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length announced") << false;
        QTest::newRow("length found as it arrives") << true;
    }

    void oversizeRepliesFailUnheld() {
        QFETCH(bool, chunked);
        // Nearly two gigabytes: read whole, they would be held in memory before being refused.
        constexpr long long kBody = 2000000000;
        m_server->faults().set(kUserInfo.toStdString(), Fault::oversize(kBody, chunked));
        // Starts the count afresh, so that the check below measures this reply alone.
        m_server->resetOversizeBytesSent();
        QObject context;
        auto out = post(kUserInfo, Json(), &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 30000);
        QVERIFY(!out->body);
        QCOMPARE(out->calls, 1);
        // The client hung up long before the end (how soon after the bound depends on how busy
        // the machine is).
        const long long sent = m_server->oversizeBytesSent();
        // Half the body is a generous mark: it tells hanging up early from reading to the end, and
        // does not pin down the exact point.
        QVERIFY2(sent < kBody / 2, QByteArray::number(sent));

        // A reply just inside the bound is read (and fails only for not deciphering).
        m_server->faults().set(kUserInfo.toStdString(),
                               Fault::oversize(NetworkHttp::kMaxReplyBytes, chunked));
        // Sent through the client itself, because the API call would report this unreadable reply
        // as empty and hide its size. Without decoding aside, the bytes arrive in the body.
        const std::optional<HttpClient::Reply> reply = sendUserInfo(false);
        QVERIFY(reply);
        // The bound is inclusive: a reply of exactly this size is handed over whole.
        QCOMPARE(reply->body.size(), NetworkHttp::kMaxReplyBytes);
    }

    // A body asked to decode aside comes in its pieces, still encoded, and is decoded by its
    // reader to at most its bound.
    void bodiesDecodedAside_data() {
        // An empty encoding means a body sent as it is. The bound applies to the decoded size, not
        // to the size of the pieces.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("ok");
        const QByteArray text = sampleText();
        const QByteArray gzip = deflated(text, 31);
        // Exactly the decoded size, so the good rows sit right on the bound, and the rows that use
        // one less must fail by a single byte.
        const qint64 enough = text.size();
        QTest::newRow("as sent, in pieces") << QByteArray() << inPieces(text) << enough << true;
        QTest::newRow("gzip, in pieces") << QByteArray("gzip") << inPieces(gzip) << enough << true;
        QTest::newRow("deflate with its zlib wrapper")
            << QByteArray("deflate") << inPieces(deflated(text, 15)) << enough << true;
        // Servers send "deflate" both with the zlib wrapper and without it, so the decoder has to
        // accept either form under the one name.
        QTest::newRow("deflate raw")
            << QByteArray("deflate") << inPieces(deflated(text, -15)) << enough << true;
        // A gzip stream ends in an 8-byte trailer with its checksum and length. Cutting 9 bytes
        // takes that and the last byte of the compressed data, so the end of the stream is not
        // reached.
        QTest::newRow("gzip cut short")
            << QByteArray("gzip") << QList<QByteArray>{gzip.left(gzip.size() - 9)} << enough
            << false;
        // The stream itself is complete here, but a second piece follows it; leftover bytes fail
        // the body and are not ignored.
        QTest::newRow("gzip with bytes after its end")
            << QByteArray("gzip") << QList<QByteArray>{gzip, "more"} << enough << false;
        // The compressed pieces are far below the bound, so the failure can come only from
        // counting the bytes as they are unpacked.
        QTest::newRow("gzip of a body past the bound")
            << QByteArray("gzip") << inPieces(gzip) << enough - 1 << false;
        QTest::newRow("as sent, past the bound")
            << QByteArray() << inPieces(text) << enough - 1 << false;
        QTest::newRow("an encoding it does not know")
            << QByteArray("br") << inPieces(gzip) << enough << false;
        QTest::newRow("not gzip at all")
            << QByteArray("gzip") << QList<QByteArray>{text.left(100)} << enough << false;
    }

    // Fills in a reply by hand, as the client would leave it, and so tests the decoder without a
    // server.
    void bodiesDecodedAside() {
        QFETCH(QByteArray, encoding);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(qint64, bound);
        QFETCH(bool, ok);
        const QByteArray text = sampleText();
        HttpClient::Reply reply;
        reply.contentEncoding = encoding;
        reply.pieces = pieces;
        QCOMPARE(HttpClient::decode(reply, bound), ok);
        // The body is compared on success alone; after a failure nothing is promised about it.
        if (ok)
            QCOMPARE(reply.body, text);
        // Holds in both cases: the pieces are used up even when the decoding fails, so a reply
        // cannot be decoded a second time.
        QVERIFY(reply.pieces.isEmpty());
    }

    // The API asks for its replies compressed and leaves them so on the interface thread: the
    // stand-in compresses, and the pieces reach the reader as they came.
    void apiRepliesComeCompressed() {
        std::optional<HttpClient::Reply> reply = sendUserInfo(true);
        QVERIFY(reply);
        QCOMPARE(reply->contentEncoding, QByteArray("gzip"));
        // The body stays empty until decode() fills it from the pieces.
        QVERIFY(reply->body.isEmpty());
        QVERIFY(!reply->pieces.isEmpty());
        QVERIFY(HttpClient::decode(*reply, NetworkHttp::kMaxReplyBytes));
        const std::optional<Json> envelope = JsonText::parse(reply->body);
        // Completes the way a reader takes: unpack the pieces, parse the envelope, then decipher
        // it. It shows that the compressed reply was a real one, not just a well-formed stream.
        QVERIFY(envelope && EncDecrypt::decryptReply(*envelope));
    }

    // postRead works in two steps: the first function gets the body on a worker and returns a
    // second, which then runs on the interface thread and is told whether its caller is still
    // there. The test notes the thread of each.
    void repliesAreReadOffTheInterfaceThread() {
        QThread* const ui = QThread::currentThread();
        QObject context;
        QThread* readOn = nullptr;
        QThread* deliveredOn = nullptr;
        bool alive = false;
        NetworkHttp::postRead(kUserInfo, Json(), &context,
                              [&](std::optional<Json> body) -> NetworkHttp::Delivery {
                                  // Written on the worker and read by the test only once the
                                  // delivery has run, so the two threads do not touch it at the
                                  // same time.
                                  readOn = QThread::currentThread();
                                  const bool ok = asUser(body).has_value();
                                  // The result is copied into the second function, because the
                                  // first one and its locals are gone when that runs; the
                                  // references lead to the test's own locals, which are still
                                  // there.
                                  return [&, ok](bool callerAlive) {
                                      deliveredOn = QThread::currentThread();
                                      alive = callerAlive && ok;
                                  };
                              });
        // The delivery sets its remaining results on this same thread before the wait can look
        // again, so none of them is seen half done.
        QTRY_VERIFY_WITH_TIMEOUT(deliveredOn, 10000);
        QVERIFY(readOn && readOn != ui);
        QCOMPARE(deliveredOn, ui);
        QVERIFY(alive);
    }

    void noCallbackAfterTheContextIsGone() {
        m_server->faults().set(kUserInfo.toStdString(), Fault::delay(300));
        auto context = std::make_unique<QObject>();
        auto out = post(kUserInfo, Json(), context.get());
        context.reset();
        QTRY_COMPARE_WITH_TIMEOUT(logged("/api/user/userInfo").size(), size_t(1), 5000);
        QTest::qWait(200);
        QCOMPARE(out->calls, 0);
    }

    // Replies are not merged: two calls refused for their token open two dialogs, each handed the
    // context and a function that confirms.
    void tokenInvalidOpensOneDialogPerReply() {
        m_server->faults().set(kUserInfo.toStdString(), Fault::of(Fault::Kind::TokenInvalid));
        QObject page;
        int dialogs = 0;
        // Counts and checks, but does not call the confirm function, so no logout follows. A
        // failed check leaves the lambda before the count, which then shows up as a missing
        // dialog.
        NetworkHttp::setTokenInvalidDialog([&](QObject* context, std::function<void()> confirm) {
            QCOMPARE(context, &page);
            QVERIFY(confirm);
            ++dialogs;
        });

        // Before the start page exists the message passes without a dialog.
        auto early = post(kUserInfo, Json(), &page);
        QTRY_VERIFY_WITH_TIMEOUT(early->done, 10000);
        QCOMPARE(dialogs, 0);

        // From here on the program has a start page to show the dialog on.
        AppGlobal::appContext = &page;
        auto a = post(kUserInfo, Json(), &page);
        auto b = post(kUserInfo, Json(), &page);
        QTRY_VERIFY_WITH_TIMEOUT(a->done && b->done, 10000);
        QCOMPARE(dialogs, 2);
        // The dialog does not change the call's result: the refusal arrives as a model.
        const auto model = RawResponseModel::fromJson(*a->body);
        QVERIFY(model);
        QCOMPARE(model->status, qint64(0));
        QCOMPARE(model->msg, NetworkHttp::kTokenInvalidMsg);
    }

    void tokenInvalidConfirmLogsOutToTheGuest() {
        QVERIFY(VexaToken::write(m_box.get(), QStringLiteral("expired")));
        AppGlobal::userToken = QStringLiteral("expired");
        QObject page;
        AppGlobal::appContext = &page;
        QStringList heard;
        // Taken at the moment the event is heard, since looking at the log afterwards could not
        // tell which came first.
        size_t userInfoSeenAtLogout = 0;
        auto sub = UtilEventbus::instance().on(&page, [&](const EventbusClass& e) {
            heard << e.name();
            if (e.name() == u"logout")
                userInfoSeenAtLogout = logged("/api/user/userInfo").size();
        });

        NetworkHttp::confirmTokenInvalid();
        // Checked before the event loop runs again, so the token must be gone from memory and from
        // the box by the time the confirmation returns, without waiting for the user's reply.
        QCOMPARE(AppGlobal::userToken, QString());
        QVERIFY(!m_box->contains(QStringLiteral("vexa_token")));
        // The whole list is compared, so one "logout" and no other event may have been heard by
        // then.
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{"logout"}, 10000);

        // The user was asked for without a token, and answered before "logout" was fired.
        QCOMPARE(userInfoSeenAtLogout, size_t(1));
        QCOMPARE(logged("/api/user/userInfo")[0]["params"]["token"], Json(""));
        QVERIFY(BaseStore::instance().user());
        // With an empty token the server answers as for its guest, and that user must now be the
        // one in the store.
        QCOMPARE(BaseStore::instance().user()->uuid, q(m_server->users().guest()["uuid"]));
    }

    // The logout must not hang on the user call: with a 502 as the reply the event is still fired.
    // Two confirmations give two calls and two events, since they are not merged either.
    void tokenInvalidConfirmFiresLogoutWhateverTheUserReply() {
        m_server->faults().set(kUserInfo.toStdString(), Fault::of(Fault::Kind::BadGateway));
        QObject page;
        AppGlobal::appContext = &page;
        int logouts = 0;
        auto sub = UtilEventbus::instance().on(
            &page, [&](const EventbusClass& e) { logouts += e.name() == u"logout"; });
        NetworkHttp::confirmTokenInvalid();
        NetworkHttp::confirmTokenInvalid();
        QTRY_COMPARE_WITH_TIMEOUT(logouts, 2, 10000);
        QCOMPARE(logged("/api/user/userInfo").size(), size_t(2));
    }
};

// Runs without a display: the tests need an event loop, but no windows.
QTEST_GUILESS_MAIN(TestNetworkHttp)
#include "test_network_http.moc"
