/*
 * Checks the cipher, digest, signing and text decoding helpers of EncDecrypt against recorded
 * vectors and hand-made bad input. The vectors come from envelope.json and an image pair on disk,
 * and fit only the keys and salt in BuildSettings, which the first test compares. Two key pairs
 * are in play: the request pair for request bodies and replies, the media pair for images and the
 * encry/decry text form. Failure tests start from good input and change one thing, so that a row
 * reaches the check it is meant for. The last test runs the cipher on two threads to show that
 * calls do not affect one another.
 */
#include "net/enc_decrypt.h"

#include "build_settings.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// A missing file ends the whole run through qFatal, so a wrong data directory cannot pass for a
// failed decryption.
QByteArray readFile(const QString& name) {
    QFile file(QStringLiteral(VEXA_TEST_DATA_DIR "/vectors/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

const Json& vectors() {
    // Parsed on first use and kept until the program ends, so loops may hold references into it.
    // It is const, so looking up a section cannot add one: the names used below must exist in the
    // file.
    static const Json v = Json::parse(readFile(QStringLiteral("envelope.json")).toStdString());
    return v;
}

// Goes through std::string, which keeps the UTF-8 bytes as they are; a value that is not a string
// throws here.
QByteArray bytes(const Json& text) {
    return QByteArray::fromStdString(text.get<std::string>());
}

QByteArray mediaKey() {
    return BuildSettings::mediaKey;
}
QByteArray mediaIv() {
    return BuildSettings::mediaIv;
}

// Base64 of the text enciphered with the request pair, as the server writes a reply's "data".
std::string replyData(const QByteArray& plain) {
    return EncDecrypt::aesEncrypt(plain, BuildSettings::key, BuildSettings::iv)
        ->toBase64()
        .toStdString();
}

// A whole block whose last byte (0x41) is no valid padding once deciphered with the given pair.
QByteArray badPaddingBlock(const QByteArray& key, const QByteArray& iv) {
    // Padding puts a third block after the 32 bytes, and left(16) cuts it off along with the
    // second. What remains is a full block, so a length check passes and the failure has to come
    // from the padding: 0x41 is 65, more than the 16 that a block's padding can reach.
    return EncDecrypt::aesEncrypt(QByteArray(32, 'A'), key, iv)->left(16);
}

// The value of one field of a form body.
QByteArray formField(const QByteArray& body, const QByteArray& name) {
    // Matching on the name with its '=' keeps a longer field name from being taken for a shorter
    // one. The value comes back as it stands in the body, with no percent-decoding: "a=1&data=xy"
    // gives "xy" for data. A missing field gives an empty array.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

} // namespace

// Lets the test tables store these two types as columns and QFETCH read them back. The
// declarations have to stand at global scope, before the first table that uses them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TstEncDecrypt : public QObject {
    Q_OBJECT

private slots:
    void settingsMatchVectors();

    void requestBody_data();
    void requestBody();
    void requestBodyUsesCurrentSecond();
    void toSignNeedsAllFields();

    void jsonWriterRoundTrip_data();
    void jsonWriterRoundTrip();

    void reply_data();
    void reply();
    void replyFailures_data();
    void replyFailures();
    void replyMalformedUtf8IsReplaced();

    void encry_data();
    void encry();
    void encryRoundTrip_data();
    void encryRoundTrip();
    void decryReturnsInputOnFailure_data();
    void decryReturnsInputOnFailure();

    void digests_data();
    void digests();

    void decryptImageVector();
    void decryptImageFailures_data();
    void decryptImageFailures();
    void cipherStateDoesNotCarryOver();

    void base64Strict_data();
    void base64Strict();
    void base64RoundTrip();
    void hexStrict_data();
    void hexStrict();
};

void TstEncDecrypt::settingsMatchVectors() {
    const Json& s = vectors()["settings"];
    // When one of these differs, the vector tests below will fail too, so look here first.
    QCOMPARE(QByteArray(BuildSettings::key), bytes(s["key"]));
    QCOMPARE(QByteArray(BuildSettings::iv), bytes(s["iv"]));
    QCOMPARE(QByteArray(BuildSettings::mediaKey), bytes(s["mediaKey"]));
    QCOMPARE(QByteArray(BuildSettings::mediaIv), bytes(s["mediaIv"]));
    QCOMPARE(QByteArray(BuildSettings::signSalt), bytes(s["signSalt"]));
}

void TstEncDecrypt::requestBody_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("sign");
    QTest::addColumn<QByteArray>("body");
    int i = 0;
    for (const Json& v : vectors()["requests"]) {
        // The running number keeps row names distinct; it is the index of the entry in the vector
        // file.
        QTest::addRow("request %d", i++)
            << bytes(v["json"]) << v["timestamp"].get<qint64>() << bytes(v["data"])
            << bytes(v["sign"]) << bytes(v["body"]);
    }
}

void TstEncDecrypt::requestBody() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, timestamp);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, sign);
    QFETCH(QByteArray, body);

    const QByteArray built = EncDecrypt::encryptReqParams(json, timestamp);
    // The parts are compared before the whole, so a failure tells whether the cipher or the
    // signature went wrong.
    QCOMPARE(formField(built, "data"), data);
    QCOMPARE(formField(built, "sign"), sign);
    QCOMPARE(built, body);

    const std::string d = data.toStdString();
    // The signature must depend neither on key order nor on whether the timestamp is a number or
    // text: both maps hold the same three values and must give the recorded sign.
    QCOMPARE(EncDecrypt::toSign(Json{{"client", "pwa"}, {"data", d}, {"timestamp", timestamp}}),
             QString::fromLatin1(sign));
    QCOMPARE(EncDecrypt::toSign(
                 Json{{"timestamp", std::to_string(timestamp)}, {"data", d}, {"client", "pwa"}}),
             QString::fromLatin1(sign));
}

void TstEncDecrypt::requestBodyUsesCurrentSecond() {
    const QByteArray json = R"({"token":"","page":1})";
    // Integer division drops the milliseconds. Reading the clock on both sides of the call allows
    // for the second changing in between, where comparing with one reading would fail now and
    // then.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;
    const QByteArray body = EncDecrypt::encryptReqParams(json);
    const qint64 after = QDateTime::currentMSecsSinceEpoch() / 1000;

    bool ok = false;
    const qint64 t = formField(body, "timestamp").toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(t >= before && t <= after);
    // Equal parameters in the same second give the same body.
    QCOMPARE(body, EncDecrypt::encryptReqParams(json, t));
}

void TstEncDecrypt::toSignNeedsAllFields() {
    // Three ways to get an empty signature: the timestamp is missing, data is a real number, and
    // the argument is a list instead of a map.
    QVERIFY(EncDecrypt::toSign(Json{{"client", "pwa"}, {"data", "x"}}).isEmpty());
    QVERIFY(EncDecrypt::toSign(Json{{"client", "pwa"}, {"data", 1.5}, {"timestamp", 1}}).isEmpty());
    QVERIFY(EncDecrypt::toSign(Json::array()).isEmpty());
}

void TstEncDecrypt::jsonWriterRoundTrip_data() {
    QTest::addColumn<QByteArray>("json");
    int i = 0;
    for (const Json& v : vectors()["requests"])
        QTest::addRow("request %d", i++) << bytes(v["json"]);
}

void TstEncDecrypt::jsonWriterRoundTrip() {
    QFETCH(QByteArray, json);
    // Parsing and writing must give back the same bytes. This needs key order kept, no added
    // spaces and the same escaping as in the vectors; a writer that sorted keys would change a
    // request whose keys are not sorted already, and with it the enciphered data.
    QCOMPARE(QByteArray::fromStdString(Json::parse(json.toStdString()).dump()), json);
}

void TstEncDecrypt::reply_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("envelope");
    int i = 0;
    for (const Json& v : vectors()["replies"])
        QTest::addRow("reply %d", i++) << bytes(v["wire"]) << bytes(v["envelope"]);
}

void TstEncDecrypt::reply() {
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, envelope);

    const Json outer = Json::parse(wire.toStdString());
    const std::optional<Json> read = EncDecrypt::decryptReply(outer);
    QVERIFY(read.has_value());
    QCOMPARE(QByteArray::fromStdString(read->dump()), envelope);

    // A null data holds no text to decipher, so decryptResData gives nothing, yet decryptReply has
    // just produced an envelope for the same reply. The two calls therefore differ in what an
    // empty result means.
    if (outer["data"].is_null()) {
        QCOMPARE(EncDecrypt::decryptResData(outer), std::nullopt);
    } else {
        const auto text = EncDecrypt::decryptResData(outer);
        QVERIFY(text.has_value());
        QCOMPARE(*text, envelope);
    }
}

void TstEncDecrypt::replyFailures_data() {
    QTest::addColumn<Json>("reply");
    // True where the data deciphers to text even though no envelope comes out of it. This tells a
    // failure in base64 or the cipher from one in the JSON inside.
    QTest::addColumn<bool>("decipherable");

    const std::string good = replyData(R"({"status":1})");
    QTest::newRow("data is a number") << Json{{"data", 12}} << false;
    QTest::newRow("data is a list") << Json{{"data", Json::array({good})}} << false;
    QTest::newRow("data is a map") << Json{{"data", Json{{"x", good}}}} << false;
    QTest::newRow("data is a bool") << Json{{"data", true}} << false;
    QTest::newRow("reply is a list") << Json::array({Json{{"data", good}}}) << false;
    // The break falls after 8 characters, between two groups of four, where a lenient decoder
    // would skip it and read the reply correctly.
    QTest::newRow("base64 line break")
        << Json{{"data", good.substr(0, 8) + "\n" + good.substr(8)}} << false;
    QTest::newRow("base64 trailing space") << Json{{"data", good + " "}} << false;
    QTest::newRow("base64 truncated") << Json{{"data", good.substr(0, good.size() - 1)}} << false;
    // As long as the good text, so the length is right and the characters alone must cause the
    // refusal.
    QTest::newRow("base64 url alphabet") << Json{{"data", std::string(good.size(), '-')}} << false;
    // Empty text is valid base64 for zero bytes, as base64Strict_data shows, so decoding alone
    // does not reject it.
    QTest::newRow("empty text") << Json{{"data", ""}} << false;
    QTest::newRow("bad padding")
        << Json{{"data",
                 badPaddingBlock(BuildSettings::key, BuildSettings::iv).toBase64().toStdString()}}
        << false;
    // A wrong key shows itself through bad padding in the deciphered bytes. With fixed keys the
    // result is the same on each run, but other keys could by chance give valid padding and change
    // this row.
    QTest::newRow("wrong key")
        << Json{{"data",
                 EncDecrypt::aesEncrypt("{}", mediaKey(), mediaIv())->toBase64().toStdString()}}
        << false;
    QTest::newRow("not JSON inside") << Json{{"data", replyData("status=1")}} << true;
}

void TstEncDecrypt::replyFailures() {
    QFETCH(Json, reply);
    QFETCH(bool, decipherable);
    QCOMPARE(EncDecrypt::decryptResData(reply).has_value(), decipherable);
    QCOMPARE(EncDecrypt::decryptReply(reply), std::nullopt);
}

void TstEncDecrypt::replyMalformedUtf8IsReplaced() {
    // The byte ff cannot occur in UTF-8, and c3 needs a continuation byte that z is not. Each
    // becomes one U+FFFD, written ef bf bd, and the z survives. Take care when editing the
    // literal: a hex digit right after an escape would become part of it.
    const Json reply{{"data", replyData("{\"msg\":\"a\xff\xc3z\"}")}};
    const auto text = EncDecrypt::decryptResData(reply);
    QVERIFY(text.has_value());
    QCOMPARE(*text, QByteArray("{\"msg\":\"a\xef\xbf\xbd\xef\xbf\xbdz\"}"));
    const auto envelope = EncDecrypt::decryptReply(reply);
    QVERIFY(envelope.has_value());
    QCOMPARE((*envelope)["msg"].get<std::string>(), std::string("a\uFFFD\uFFFDz"));
}

void TstEncDecrypt::encry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    int i = 0;
    for (const Json& v : vectors()["encry"]) {
        QTest::addRow("encry %d", i++)
            << QString::fromUtf8(bytes(v["text"])) << QString::fromUtf8(bytes(v["hex"]));
    }
}

void TstEncDecrypt::encry() {
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(EncDecrypt::encry(text), hex);
    QCOMPARE(EncDecrypt::decry(hex), text);
    // Hex is written in lower case, but upper case must be read as well.
    QCOMPARE(EncDecrypt::decry(hex.toUpper()), text);
}

void TstEncDecrypt::encryRoundTrip_data() {
    QTest::addColumn<QString>("text");
    // Padding adds 1 to 16 bytes, so n bytes of UTF-8 fill n / 16 + 1 blocks of 32 hex digits. 15
    // bytes take one block and 32 digits, 16 bytes take two and 64. The count is in bytes, not
    // characters: the eight Chinese characters are 24 bytes, hence 64.
    QTest::addColumn<int>("hexLength");
    QTest::newRow("three letters") << QStringLiteral("abc") << 32;
    QTest::newRow("15 bytes") << QString(15, u'x') << 32;
    QTest::newRow("16 bytes") << QString(16, u'x') << 64;
    QTest::newRow("empty") << QString() << 32;
    QTest::newRow("chinese") << QStringLiteral("图片浏览：第二张") << 64;
    QTest::newRow("gallery payload")
        << QString::fromUtf8(R"({"resources":["https://a.test/图/1.jpg"],"index":0})") << 128;
    QTest::newRow("emoji") << QStringLiteral("猫🐱") << 32;
}

void TstEncDecrypt::encryRoundTrip() {
    QFETCH(QString, text);
    QFETCH(int, hexLength);
    const QString hex = EncDecrypt::encry(text);
    QCOMPARE(hex.size(), hexLength);
    QCOMPARE(hex, hex.toLower());
    QCOMPARE(EncDecrypt::decry(hex), text);
}

void TstEncDecrypt::decryReturnsInputOnFailure_data() {
    QTest::addColumn<QString>("input");
    // A single block, 32 digits. The rows built from it break one rule at a time.
    const QString good = EncDecrypt::encry(QStringLiteral("abc"));
    QTest::newRow("not hex") << QStringLiteral("xyz");
    QTest::newRow("empty") << QString();
    QTest::newRow("odd length") << good.chopped(1);
    // Still 32 characters, so the length is right and the last digit alone is wrong.
    QTest::newRow("one bad digit") << good.left(31) + u'g';
    // The space replaces the digit at index 16, so the length stays at 32 here too.
    QTest::newRow("space inside") << good.left(16) + u' ' + good.mid(17);
    // Good hex for 15 bytes, which passes the hex check and fails for not filling a block.
    QTest::newRow("not a whole block") << good.left(30);
    QTest::newRow("chinese") << QStringLiteral("图片");
    QTest::newRow("bad padding") << QString::fromLatin1(
        badPaddingBlock(mediaKey(), mediaIv()).toHex());
}

void TstEncDecrypt::decryReturnsInputOnFailure() {
    QFETCH(QString, input);
    // Failure is reported by handing the input back unchanged, so a caller cannot tell it from
    // success except by comparing the two.
    QCOMPARE(EncDecrypt::decry(input), input);
}

void TstEncDecrypt::digests_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    // The name serves as section in the vector file, as row prefix and as the value that digests()
    // branches on.
    for (const char* kind : {"md5", "sha256"}) {
        int i = 0;
        for (const Json& v : vectors()[kind]) {
            QTest::addRow("%s %d", kind, i++)
                << QString::fromLatin1(kind) << QString::fromUtf8(bytes(v["text"]))
                << QString::fromUtf8(bytes(v["hex"]));
        }
    }
}

void TstEncDecrypt::digests() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    if (kind == u"md5") {
        QCOMPARE(EncDecrypt::md5(text), hex);
        // The text form must hash the UTF-8 bytes, so both overloads agree, also for text outside
        // ASCII.
        QCOMPARE(EncDecrypt::md5(text.toUtf8()), hex);
    } else {
        // Takes whatever is not md5; a further kind added to the table needs its own branch here.
        QCOMPARE(EncDecrypt::toSha256(text), hex);
    }
}

void TstEncDecrypt::decryptImageVector() {
    const auto image = EncDecrypt::decryptImage(readFile(QStringLiteral("image.png.enc")));
    QVERIFY(image.has_value());
    QCOMPARE(*image, readFile(QStringLiteral("image.png")));
}

void TstEncDecrypt::decryptImageFailures_data() {
    QTest::addColumn<QByteArray>("input");
    const QByteArray enc = readFile(QStringLiteral("image.png.enc"));
    QTest::newRow("15 bytes") << enc.left(15);
    QTest::newRow("empty") << QByteArray();
    // This row and the next miss a multiple of 16 by one byte on either side, which rules out
    // cutting or filling up the last block.
    QTest::newRow("one byte short") << enc.chopped(1);
    QTest::newRow("one byte over") << enc + 'x';
    QTest::newRow("bad padding") << badPaddingBlock(mediaKey(), mediaIv());
    // Whole blocks with sound padding, but under the other pair, so the length gives nothing away.
    QTest::newRow("request key") << EncDecrypt::aesEncrypt(readFile(QStringLiteral("image.png")),
                                                           BuildSettings::key, BuildSettings::iv)
                                        .value();
}

void TstEncDecrypt::decryptImageFailures() {
    QFETCH(QByteArray, input);
    QCOMPARE(EncDecrypt::decryptImage(input), std::nullopt);
}

void TstEncDecrypt::base64Strict_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<std::optional<QByteArray>>("expected");
    using Out = std::optional<QByteArray>;
    // Out(QByteArray()) is a success with no bytes, Out() a failure. Empty input must give the
    // first.
    QTest::newRow("empty") << QByteArray() << Out(QByteArray());
    QTest::newRow("one pad") << QByteArray("Zm8=") << Out("fo");
    QTest::newRow("two pads") << QByteArray("Zg==") << Out("f");
    QTest::newRow("no pad") << QByteArray("Zm9vYmFy") << Out("foobar");
    // '+' is 62 and '/' is 63, so the bits 111110 111111 111110 111111 regroup into fb ff bf.
    QTest::newRow("plus and slash") << QByteArray("+/+/") << Out("\xfb\xff\xbf");
    QTest::newRow("missing pad") << QByteArray("Zg") << Out();
    QTest::newRow("short pad") << QByteArray("Zg=") << Out();
    // One character carries 6 bits, too few for a byte, so no count of pads can complete it.
    QTest::newRow("three pads") << QByteArray("Z===") << Out();
    QTest::newRow("four pads") << QByteArray("====") << Out();
    QTest::newRow("pad inside quartet") << QByteArray("Zg=a") << Out();
    // Two groups that are valid by themselves, "f" and "fo"; a pad may stand only at the very end
    // of the input.
    QTest::newRow("pad before end") << QByteArray("Zg==Zm8=") << Out();
    QTest::newRow("line break") << QByteArray("Zm9v\nYmFy") << Out();
    QTest::newRow("crlf at end") << QByteArray("Zm9vYmFy\r\n") << Out();
    QTest::newRow("leading space") << QByteArray(" Zm8") << Out();
    QTest::newRow("url alphabet") << QByteArray("-_-_") << Out();
    // The explicit length is needed because the constructor would otherwise stop at the NUL and
    // test "Zm" instead.
    QTest::newRow("nul byte") << QByteArray("Zm\0v", 4) << Out();
    QTest::newRow("non-ascii") << QByteArray("Zm\xc3\xa9") << Out();
}

void TstEncDecrypt::base64Strict() {
    QFETCH(QByteArray, input);
    QFETCH(std::optional<QByteArray>, expected);
    QCOMPARE(EncDecrypt::fromBase64Strict(input), expected);
}

void TstEncDecrypt::base64RoundTrip() {
    QByteArray data;
    // At step n the data holds n bytes, as the append comes last. The run from 0 to 64 covers the
    // three padding cases, no pad, one and two, many times over.
    for (int n = 0; n <= 64; ++n) {
        const auto back = EncDecrypt::fromBase64Strict(data.toBase64());
        QVERIFY2(back.has_value(), qPrintable(QString::number(n)));
        QCOMPARE(*back, data);
        data.append(static_cast<char>(n * 37 + 11));
    }
}

void TstEncDecrypt::hexStrict_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<std::optional<QByteArray>>("expected");
    using Out = std::optional<QByteArray>;
    QTest::newRow("empty") << QByteArray() << Out(QByteArray());
    // The length is given because the first expected byte is NUL.
    QTest::newRow("mixed case") << QByteArray("00aFf0Ab") << Out(QByteArray("\x00\xaf\xf0\xab", 4));
    QTest::newRow("odd length") << QByteArray("abc") << Out();
    QTest::newRow("letter past f") << QByteArray("0g") << Out();
    QTest::newRow("space") << QByteArray("0a 1b") << Out();
    // Four characters, so the length is even and the x must be what gets it refused.
    QTest::newRow("prefix") << QByteArray("0x1b") << Out();
    QTest::newRow("non-ascii") << QByteArray("\xc3\xa9") << Out();
}

void TstEncDecrypt::hexStrict() {
    QFETCH(QByteArray, input);
    QFETCH(std::optional<QByteArray>, expected);
    QCOMPARE(EncDecrypt::fromHexStrict(input), expected);
}

// Each thread keeps its cipher context between calls: keys, IVs, directions and failures must not
// leak from one call into the next, on any thread.
void TstEncDecrypt::cipherStateDoesNotCarryOver() {
    const QByteArray k1 = "0123456789abcdef", k2 = "fedcba9876543210";
    const QByteArray v1 = "aaaaaaaaaaaaaaaa", v2 = "bbbbbbbbbbbbbbbb";
    // 14 bytes times 100 make 1400, which is no multiple of 16, so the last block mixes text and
    // padding.
    const QByteArray plain = QByteArray("picture bytes ").repeated(100);
    // Collects faults in a list instead of using QCOMPARE, which returns from the function it
    // stands in without a value and would not fit a lambda that gives a result and also runs on
    // the worker thread.
    auto check = [&] {
        QStringList faults;
        const auto c1 = EncDecrypt::aesEncrypt(plain, k1, v1);
        const auto c2 = EncDecrypt::aesEncrypt(plain, k2, v2);
        const auto c3 = EncDecrypt::aesEncrypt(plain, k1, v2);
        // c2 differs from c1 in key and IV, c3 in the IV alone. Equal results would mean a key or
        // IV was ignored, and the rounds below would prove nothing; they also dereference these
        // values.
        if (!c1 || !c2 || !c3 || *c1 == *c2 || *c1 == *c3)
            return QStringList{"encryption"};
        // Repeated so that the encryption ending one round is followed by the decryption opening
        // the next.
        for (int round = 0; round < 3; ++round) {
            if (EncDecrypt::aesDecrypt(*c1, k1, v1) != plain)
                faults << "k1 v1";
            if (EncDecrypt::aesDecrypt(*c2, k2, v2) != plain)
                faults << "k2 v2";
            // A failure half way (wrong key, so bad padding) leaves nothing for the next call.
            if (EncDecrypt::aesDecrypt(*c1, k2, v1) == plain)
                faults << "wrong key read";
            // Comes right after the failed call and shares neither its key nor its IV, so anything
            // left over would spoil this result.
            if (EncDecrypt::aesDecrypt(*c3, k1, v2) != plain)
                faults << "k1 v2 after a failure";
            if (EncDecrypt::aesEncrypt(plain, k1, v1) != c1)
                faults << "encryption after decryption";
        }
        return faults;
    };
    QCOMPARE(check(), QStringList());
    QStringList onWorker;
    QThread* worker = QThread::create([&] { onWorker = check(); });
    worker->start();
    // Waiting comes before reading onWorker, which the thread writes through a reference, and
    // before the delete, as a QThread must not be destroyed while it runs.
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(onWorker, QStringList());
}

QTEST_GUILESS_MAIN(TstEncDecrypt)
#include "tst_enc_decrypt.moc"
