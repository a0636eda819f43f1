// The stand-in's pure parts: form splitting, fault and probe specs, certificates, demo fixtures.
#include "core/cert_factory.h"
#include "core/fault.h"
#include "core/fault_table.h"
#include "core/fixtures.h"
#include "core/form_body.h"
#include "core/probe_behaviour.h"
#include "core/request_log.h"
#include "core/user_table.h"
#include "model_kinds.h"

#include <QTemporaryDir>
#include <QtTest>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

class StandinUnitsTest : public QObject {
    Q_OBJECT
private slots:
    void formBody_data();
    void formBody();
    void faultSpec_data();
    void faultSpec();
    void faultTableCountsUses();
    void faultForOnePage();
    void faultList_data();
    void faultList();
    void probeSpec_data();
    void probeSpec();
    void certificates();
    void credentialFiles();
    void fixturesHaveModelKinds();
    void sessions();
    void logFileMasksSecrets();
};

// Expected fields: "-" for an absent field; `ok` false means the whole body is refused.
void StandinUnitsTest::formBody_data() {
    // The test fetches columns by name, so a name or type changed here must change in the matching
    // QFETCH too.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields"); // client, timestamp, data, sign

    // A value runs to the next ampersand and may hold equals signs itself, as Base64 padding does:
    // `data=AB+/cd==` gives "AB+/cd==".
    QTest::newRow("client order") << QByteArray("client=pwa&timestamp=17&data=AB+/cd==&sign=ff")
                                  << true << QStringList{"pwa", "17", "AB+/cd==", "ff"};
    // Usual form decoding would turn "+" into a space and "%2B" into "+". The parser must hand the
    // bytes on untouched.
    QTest::newRow("plus and percent stay raw")
        << QByteArray("client=pwa&timestamp=1&data=a+b%2Bc%3D=&sign=00") << true
        << QStringList{"pwa", "1", "a+b%2Bc%3D=", "00"};
    QTest::newRow("any order") << QByteArray("sign=s&data=d&timestamp=t&client=c") << true
                               << QStringList{"c", "t", "d", "s"};
    // A missing field does not refuse the body; it comes back as an empty optional. The next row
    // shows the other case, a field that is present with an empty value.
    QTest::newRow("missing sign") << QByteArray("client=pwa&timestamp=1&data=x") << true
                                  << QStringList{"pwa", "1", "x", "-"};
    QTest::newRow("empty values") << QByteArray("client=&timestamp=&data=&sign=") << true
                                  << QStringList{"", "", "", ""};
    // The name ends at the first equals sign, so `data===` splits into "data" and "==".
    QTest::newRow("equals only in value")
        << QByteArray("data===") << true << QStringList{"-", "-", "==", "-"};
    QTest::newRow("empty body") << QByteArray() << false << QStringList{};
    // The ampersand leaves an empty piece behind it, and an empty piece refuses the body instead
    // of being skipped.
    QTest::newRow("trailing ampersand") << QByteArray("client=pwa&") << false << QStringList{};
    QTest::newRow("double ampersand") << QByteArray("client=pwa&&sign=1") << false << QStringList{};
    QTest::newRow("field without equals") << QByteArray("client") << false << QStringList{};
    QTest::newRow("empty name") << QByteArray("=pwa") << false << QStringList{};
    QTest::newRow("unknown field") << QByteArray("client=pwa&extra=1") << false << QStringList{};
    // A repeated name is refused even when both values agree.
    QTest::newRow("sign twice") << QByteArray("sign=a&sign=a") << false << QStringList{};
    // "%63" is an encoded "c", so a parser that decoded names would wrongly accept this as
    // "client".
    QTest::newRow("encoded name is not decoded")
        << QByteArray("%63lient=pwa") << false << QStringList{};
    QTest::newRow("name is case-sensitive") << QByteArray("Client=pwa") << false << QStringList{};
}

void StandinUnitsTest::formBody() {
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);
    std::string error;
    const auto parsed = FormBody::parse(std::string_view(body.constData(), body.size()), &error);
    // QCOMPARE leaves the function when it fails, so the code below reads `parsed` only if it
    // holds a value.
    QCOMPARE(parsed.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.empty());
        return;
    }
    // The order here must match the `fields` column, whatever order the body used. The pointers
    // refer into `parsed`, which outlives the loop.
    const std::optional<std::string>* got[] = {&parsed->client, &parsed->timestamp, &parsed->data,
                                               &parsed->sign};
    for (int i = 0; i < 4; ++i) {
        // "-" keeps an absent field apart from one that is present but empty. A row therefore
        // can't use "-" as a real value.
        const QString actual = got[i]->has_value() ? QString::fromStdString(**got[i]) : "-";
        QCOMPARE(actual, fields[i]);
    }
}

void StandinUnitsTest::faultSpec_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("delayMs");
    // -1 is what a setting without `times:` gives, and such a fault isn't used up by being taken.
    // Refused rows fill the last four columns just to complete the row; the test returns before it
    // reads them.
    QTest::addColumn<int>("times");

    using K = Fault::Kind;
    // Without text after a colon the refusal carries a default message; the next row replaces it.
    QTest::newRow("refusal default")
        << "refusal" << true << int(K::Refusal) << "操作失败" << 0 << -1;
    QTest::newRow("refusal text") << "refusal:维护中" << true << int(K::Refusal) << "维护中" << 0
                                  << -1;
    // Commas separate the kind from its modifiers, so the message ends at the first comma: "没有",
    // then 250 ms, then one use.
    QTest::newRow("404 with delay once")
        << "http404:没有,delay:250,times:1" << true << int(K::NotFound) << "没有" << 250 << 1;
    // A delay is a fault in its own right, with kind None. `times` is not, and the row "times
    // alone" is refused.
    QTest::newRow("delay alone") << "delay:1000" << true << int(K::None) << "" << 1000 << -1;
    QTest::newRow("502") << "http502" << true << int(K::BadGateway) << "" << 0 << -1;
    QTest::newRow("token") << "token-invalid" << true << int(K::TokenInvalid) << "" << 0 << -1;
    QTest::newRow("envelope number")
        << "envelope-data-number" << true << int(K::EnvelopeDataNumber) << "" << 0 << -1;
    QTest::newRow("oversize") << "oversize:40000000" << true << int(K::Oversize) << "" << 0 << -1;
    QTest::newRow("oversize chunked")
        << "oversize-chunked:70000" << true << int(K::OversizeChunked) << "" << 0 << -1;
    QTest::newRow("no cursor") << "no-last-ix" << true << int(K::NoCursor) << "" << 0 << -1;
    QTest::newRow("oversize without a size") << "oversize" << false << 0 << "" << 0 << 0;
    // A setting can name one kind; a second one refuses the whole setting.
    QTest::newRow("two kinds") << "html,array" << false << 0 << "" << 0 << 0;
    QTest::newRow("unknown") << "explode" << false << 0 << "" << 0 << 0;
    QTest::newRow("bad delay") << "delay:soon" << false << 0 << "" << 0 << 0;
    QTest::newRow("negative delay") << "delay:-5" << false << 0 << "" << 0 << 0;
    QTest::newRow("times alone") << "times:2" << false << 0 << "" << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << "" << 0 << 0;
}

void StandinUnitsTest::faultSpec() {
    QFETCH(QString, setting);
    QFETCH(bool, ok);
    const std::string text = setting.toStdString();
    std::string error;
    const auto f = Fault::parse(text, &error);
    QCOMPARE(f.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.empty());
        return;
    }
    // QTEST compares with the current row's column of that name. The kind is cast because the
    // column holds an int.
    QTEST(int(f->kind), "kind");
    QTEST(QString::fromStdString(f->msg), "msg");
    QTEST(f->delayMs, "delayMs");
    QTEST(f->times, "times");
}

void StandinUnitsTest::faultTableCountsUses() {
    FaultTable table;
    Fault twice = Fault::refusal("x");
    twice.times = 2;
    table.set("/a", twice);
    table.set(FaultTable::kEveryRoute, Fault::of(Fault::Kind::Html));
    // take() both looks up and uses up a fault, so an extra call here would shift the results
    // below. With `times` at 2, two calls return the refusal and the third no longer finds it.
    QCOMPARE(int(table.take("/a")->kind), int(Fault::Kind::Refusal));
    QCOMPARE(int(table.take("/a")->kind), int(Fault::Kind::Refusal));
    // Used up: the route falls back to the fault of every route.
    QCOMPARE(int(table.take("/a")->kind), int(Fault::Kind::Html));
    // With the general fault gone, "/a" has nothing left because its own fault is used up, and
    // "/b" never had one.
    table.clear(FaultTable::kEveryRoute);
    QVERIFY(!table.take("/a"));
    QVERIFY(!table.take("/b"));
}

// A page fault applies to the requests for its page, the page sent as the routes read it.
void StandinUnitsTest::faultForOnePage() {
    FaultTable table;
    table.set("/list", *Fault::parse("http502,page:2"));
    QVERIFY(!table.take("/list", Json{{"page", 1}}));
    // A request without a page doesn't match a page fault.
    QVERIFY(!table.take("/list", Json::object()));
    // The page is compared as a whole number: "12" contains a 2 and "2x" starts with one, yet
    // neither is page 2.
    QVERIFY(!table.take("/list", Json{{"page", "12"}}));
    QVERIFY(!table.take("/list", Json{{"page", "2x"}}));
    QVERIFY(!table.take("/list", Json{{"page", nullptr}}));
    // The number 2 and the string "2" both match, and other parameters such as `last_ix` don't
    // matter. Three takes in a row succeed because the setting has no `times`.
    QVERIFY(table.take("/list", Json{{"page", 2}}));
    QVERIFY(table.take("/list", Json{{"page", "2"}}));
    QVERIFY(table.take("/list", Json{{"page", 2}, {"last_ix", "L1"}}));
    // Used up by the requests for its page only.
    table.set("/list", *Fault::parse("no-last-ix,page:3,times:1"));
    // The request for page 1 must leave the count at 1. The first request for page 3 then uses it
    // up, and the second finds nothing.
    QVERIFY(!table.take("/list", Json{{"page", 1}}));
    QCOMPARE(int(table.take("/list", Json{{"page", 3}})->kind), int(Fault::Kind::NoCursor));
    QVERIFY(!table.take("/list", Json{{"page", 3}}));
}

void StandinUnitsTest::faultList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths"); // empty with `ok` false: refused
    QTest::addColumn<bool>("ok");
    QTest::newRow("one") << "/api/a=http502,page:2" << QStringList{"/api/a"} << true;
    // Semicolons separate entries, and blanks or line breaks around an entry are dropped,
    // including the space after the message.
    QTest::newRow("two, blanks and line breaks") << " /api/a=refusal:停机 ;\n\n*=delay:10\r\n"
                                                 << QStringList{"/api/a", "*"} << true;
    // An empty list is valid and means no faults, whereas an empty single setting is refused.
    QTest::newRow("empty") << "" << QStringList{} << true;
    QTest::newRow("no setting") << "/api/a" << QStringList{} << false;
    QTest::newRow("no path") << "=html" << QStringList{} << false;
    // One bad entry refuses the whole list, even after a good one.
    QTest::newRow("bad setting") << "/api/a=html;/api/b=explode" << QStringList{} << false;
}

void StandinUnitsTest::faultList() {
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(bool, ok);
    std::string error;
    const auto list = Fault::parseList(text.toStdString(), &error);
    QCOMPARE(list.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.empty());
        return;
    }
    QStringList got;
    for (const auto& [path, fault] : *list)
        got << QString::fromStdString(path);
    // The comparison is ordered, so the list must keep the entries in the order they were written.
    QCOMPARE(got, paths);
    // Picks out the row with two entries, to check that trimming left the message and the delay
    // intact.
    if (!paths.isEmpty() && paths.front() == "/api/a" && paths.size() == 2) {
        QCOMPARE(QString::fromStdString(list->front().second.msg), QStringLiteral("停机"));
        QCOMPARE(list->back().second.delayMs, 10);
    }
}

void StandinUnitsTest::probeSpec_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("delayMs");

    QTest::newRow("200") << "200" << true << 200 << true << 0;
    QTest::newRow("204") << "204" << true << 204 << true << 0;
    QTest::newRow("404") << "404" << true << 404 << true << 0;
    // With `answer` false there is no reply, so the status is 0.
    QTest::newRow("none") << "none" << true << 0 << false << 0;
    // Plain "slow" waits 3000 ms and then answers 200; a number after the colon replaces the wait.
    QTest::newRow("slow") << "slow" << true << 200 << true << 3000;
    QTest::newRow("slow ms") << "slow:750" << true << 200 << true << 750;
    // 99 and 600 lie just outside the accepted range of status codes.
    QTest::newRow("too small") << "99" << false << 0 << false << 0;
    QTest::newRow("too big") << "600" << false << 0 << false << 0;
    QTest::newRow("word") << "fast" << false << 0 << false << 0;
    QTest::newRow("slow bad") << "slow:x" << false << 0 << false << 0;
}

void StandinUnitsTest::probeSpec() {
    QFETCH(QString, setting);
    QFETCH(bool, ok);
    const auto p = ProbeBehaviour::parse(setting.toStdString());
    QCOMPARE(p.has_value(), ok);
    if (!ok)
        return;
    QTEST(p->status, "status");
    QTEST(p->answer, "answer");
    QTEST(p->delayMs, "delayMs");
}

namespace {

// OpenSSL's own chain and host check, the same that the client's TLS stack applies.
int verify(const CertFactory::Credential& leaf, const CertFactory::Credential& trusted,
           const char* host, const char* ip) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                  X509_STORE_free);
    X509_STORE_add_cert(store.get(), trusted.cert.get());
    // Declared after the store so that it is destroyed first, since the context refers to the
    // store.
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        X509_STORE_CTX_free);
    // The null argument means no intermediate certificates, so `trusted` must have signed the leaf
    // directly.
    X509_STORE_CTX_init(ctx.get(), store.get(), leaf.cert.get(), nullptr);
    // The context owns these parameters, so they must not be freed here.
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    if (host)
        X509_VERIFY_PARAM_set1_host(param, host, 0);
    if (ip)
        X509_VERIFY_PARAM_set1_ip_asc(param, ip);
    // The leaf must also be fit for use by a TLS server, not merely be signed correctly.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (X509_verify_cert(ctx.get()) == 1)
        return X509_V_OK;
    return X509_STORE_CTX_get_error(ctx.get());
}

} // namespace

void StandinUnitsTest::certificates() {
    const auto ca = CertFactory::makeCa("Test CA");
    const auto server = CertFactory::issue(ca, {});
    QCOMPARE(verify(server, ca, "localhost", nullptr), X509_V_OK);
    QCOMPARE(verify(server, ca, nullptr, "127.0.0.1"), X509_V_OK);
    QCOMPARE(verify(server, ca, "example.test", nullptr), X509_V_ERR_HOSTNAME_MISMATCH);
    QCOMPARE(verify(server, ca, nullptr, "127.0.0.2"), X509_V_ERR_IP_ADDRESS_MISMATCH);

    CertFactory::LeafOptions other;
    other.commonName = "other.test";
    other.dnsNames = {"other.test"};
    other.ipAddresses = {};
    QCOMPARE(verify(CertFactory::issue(ca, other), ca, nullptr, "127.0.0.1"),
             X509_V_ERR_IP_ADDRESS_MISMATCH);

    CertFactory::LeafOptions expired;
    // Offsets are in seconds from now: valid from two days ago until yesterday. The names keep
    // their defaults, so the dates are all that is wrong.
    expired.notBeforeOffset = -2 * 86400;
    expired.notAfterOffset = -86400;
    QCOMPARE(verify(CertFactory::issue(ca, expired), ca, "localhost", nullptr),
             X509_V_ERR_CERT_HAS_EXPIRED);

    const auto self = CertFactory::selfSigned({});
    const int selfResult = verify(self, ca, "localhost", nullptr);
    // Either code will do: both say that the chain doesn't end at a trusted certificate.
    QVERIFY(selfResult == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
            selfResult == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);

    // The store holds `ca` alone, so a leaf from another CA has no known issuer.
    const auto foreign = CertFactory::makeCa("Foreign CA");
    QCOMPARE(verify(CertFactory::issue(foreign, {}), ca, "localhost", nullptr),
             X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);

    // Two CAs made alike are still different CAs.
    QVERIFY(ca.certPem() != CertFactory::makeCa("Test CA").certPem());
}

void StandinUnitsTest::credentialFiles() {
    QTemporaryDir dir;
    const std::string cert = dir.filePath("c.pem").toStdString();
    const std::string key = dir.filePath("c.key").toStdString();
    const auto ca = CertFactory::makeCa("Files CA");
    QVERIFY(ca.write(cert, key));
    struct stat st {};
    QCOMPARE(::stat(key.c_str(), &st), 0);
    // The mask strips the file type bits. The private key must be readable and writable by its
    // owner alone.
    QCOMPARE(st.st_mode & 0777, 0600u);
    const auto back = CertFactory::load(cert, key);
    QVERIFY(back);
    QCOMPARE(back->certPem(), ca.certPem());

    // A key that does not belong to the certificate is refused.
    const std::string otherKey = dir.filePath("o.key").toStdString();
    QVERIFY(CertFactory::makeCa("Other").write(dir.filePath("o.pem").toStdString(), otherKey));
    QVERIFY(!CertFactory::load(cert, otherKey));
    // A missing certificate file gives an empty result, even though the key file is good.
    QVERIFY(!CertFactory::load(dir.filePath("none.pem").toStdString(), key));
}

void StandinUnitsTest::fixturesHaveModelKinds() {
    Fixtures fixtures;
    std::string error;
    // The map supplies the values for `${...}` placeholders; the check on "${" below proves that
    // none is left in the config.
    QVERIFY2(fixtures.load(STANDIN_FIXTURES_DIR, {{"FILES", "https://127.0.0.1:1"}}, &error),
             error.c_str());
    // mismatch() returns an empty string when the value fits, so a failure prints what is wrong.
    QCOMPARE(ModelKinds::mismatch(fixtures.get("config"), "Config"), QString());
    QVERIFY(fixtures.get("config").dump().find("${") == std::string::npos);

    UserTable users;
    QVERIFY2(users.load(fixtures.get("users"), &error), error.c_str());
    QCOMPARE(ModelKinds::mismatch(users.guest(), "User"), QString());
    // An empty username marks the guest; the users in the table must have one, and a nickname
    // unlike the guest's.
    QVERIFY(users.guest()["username"].get<std::string>().empty());
    const auto all = users.all();
    QVERIFY(all.size() >= 3);
    for (const auto& u : all) {
        QCOMPARE(ModelKinds::mismatch(u, "User"), QString());
        QVERIFY(!u["username"].get<std::string>().empty());
        QVERIFY(u["nickname"].get<std::string>() != users.guest()["nickname"].get<std::string>());
    }
}

void StandinUnitsTest::sessions() {
    UserTable users;
    Fixtures fixtures;
    QVERIFY(fixtures.load(STANDIN_FIXTURES_DIR, {}));
    QVERIFY(users.load(fixtures.get("users")));
    // Takes the uid from the fixtures, so this test doesn't depend on a particular user.
    const long long uid = users.all().front()["uid"].get<long long>();
    const std::string token = users.startSession(uid);
    QCOMPARE(token.size(), size_t(32));
    // A second session for the same user gets its own token and leaves the first one working, as
    // the next line shows.
    QVERIFY(token != users.startSession(uid));
    QCOMPARE(users.byToken(token)["uid"].get<long long>(), uid);
    // Empty, unknown and ended tokens resolve to the guest instead of failing.
    QCOMPARE(users.byToken("")["uid"], users.guest()["uid"]);
    QCOMPARE(users.byToken("nope")["uid"], users.guest()["uid"]);
    // An unknown uid gets an empty token. This needs a number that no fixture user has.
    QVERIFY(users.startSession(987654321).empty());
    users.endSession(token);
    QCOMPARE(users.byToken(token)["uid"], users.guest()["uid"]);
}

void StandinUnitsTest::logFileMasksSecrets() {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.jsonl");
    {
        // The inner scope destroys the log, and so closes its file, before the file is read back.
        RequestLog log;
        QVERIFY(log.openFile(path.toStdString()));
        Json entry = Json::parse(R"({"path":"/api/account/loginByPassword","params":
            {"token":"abc123","username":"u","password":"p4ss"},"status":200})");
        log.append(entry);
        // An empty token is written as it is, so the file still shows that the request carried
        // none.
        log.append(Json::parse(R"({"path":"/x","params":{"token":""},"status":200})"));
        // Tests read the entries as they came.
        QCOMPARE(log.entries().front()["params"]["token"], Json("abc123"));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(int(f.permissions() & (QFile::ReadGroup | QFile::ReadOther)), 0);
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 3); // two lines and the empty rest
    QVERIFY(!lines[0].contains("abc123"));
    QVERIFY(!lines[0].contains("p4ss"));
    // Other parameters stay readable. The match also relies on JSON written without spaces after
    // the colon.
    QVERIFY(lines[0].contains("\"username\":\"u\""));
    QVERIFY(lines[1].contains("\"token\":\"\""));
}

// Runs the tests without a GUI application, so no display is needed. The class is declared in a
// .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(StandinUnitsTest)
#include "test_standin_units.moc"
