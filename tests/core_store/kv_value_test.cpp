/*
 * Checks that KvValue is strict about the bytes it decodes and that storable values survive
 * encoding unchanged. The decode rows pair a kind number and raw bytes with the expected verdict,
 * while the round trip encodes ten sample values and decodes them again under their own kind. The
 * last test shows that a map can be refused at two points: when the value is built, or later when
 * it is encoded. Qt Test runs a slot once per row added by the slot with the same name plus _data,
 * so column names and types must agree between the two.
 */
#include "store/kv_value.h"

#include <QTest>

using Kind = KvValue::Kind;

class KvValueTest : public QObject {
    Q_OBJECT

private slots:
    void decodeRejectsMalformed_data();
    void decodeRejectsMalformed();
    void roundTrip_data();
    void roundTrip();
    void unstorableMaps();
};

void KvValueTest::decodeRejectsMalformed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    // The kind column is a plain int so that numbers with no enumerator can be passed. The bytes
    // "x" would be valid text, so here the refusal must come from the number.
    QTest::newRow("kind 0") << 0 << QByteArray("x") << false;
    QTest::newRow("kind 6") << 6 << QByteArray("x") << false;
    QTest::newRow("kind -1") << -1 << QByteArray("x") << false;

    QTest::newRow("text empty") << int(Kind::Text) << QByteArray() << true;
    QTest::newRow("text lone 0xff") << int(Kind::Text) << QByteArray("a\xff") << false;
    // 0xC0 0xAF is a two-byte spelling of "/" (0x2F), which UTF-8 allows in its one-byte form
    // alone.
    QTest::newRow("text overlong") << int(Kind::Text) << QByteArray("\xc0\xaf") << false;
    // These three bytes spell U+D800, half of a UTF-16 surrogate pair and not a character of its
    // own.
    QTest::newRow("text surrogate") << int(Kind::Text) << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("text cut sequence") << int(Kind::Text) << QByteArray("\xe4\xb8") << false;
    // The explicit length is needed: without it QByteArray stops at the NUL and the row would test
    // just "a".
    QTest::newRow("text with NUL") << int(Kind::Text) << QByteArray("a\0b", 3) << true;

    QTest::newRow("int empty") << int(Kind::Integer) << QByteArray() << false;
    QTest::newRow("int minus") << int(Kind::Integer) << QByteArray("-") << false;
    QTest::newRow("int plus") << int(Kind::Integer) << QByteArray("+1") << false;
    QTest::newRow("int blank before") << int(Kind::Integer) << QByteArray(" 1") << false;
    QTest::newRow("int blank after") << int(Kind::Integer) << QByteArray("1 ") << false;
    // This is 2^63, one more than the largest qint64. The same digits with a minus sign are the
    // smallest qint64, which must be accepted.
    QTest::newRow("int overflow") << int(Kind::Integer) << QByteArray("9223372036854775808")
                                  << false;
    QTest::newRow("int min") << int(Kind::Integer) << QByteArray("-9223372036854775808") << true;
    QTest::newRow("int hex") << int(Kind::Integer) << QByteArray("0x10") << false;
    QTest::newRow("int float") << int(Kind::Integer) << QByteArray("1e3") << false;
    // An octal escape takes at most three digits, so this is "1", NUL, "2": three bytes.
    QTest::newRow("int NUL inside") << int(Kind::Integer) << QByteArray("1\0002", 3) << false;

    QTest::newRow("list empty bytes") << int(Kind::TextList) << QByteArray() << false;
    QTest::newRow("list open") << int(Kind::TextList) << QByteArray("[") << false;
    QTest::newRow("list object") << int(Kind::TextList) << QByteArray("{}") << false;
    QTest::newRow("list number item") << int(Kind::TextList) << QByteArray("[1]") << false;
    QTest::newRow("list null item") << int(Kind::TextList) << QByteArray("[\"a\",null]") << false;
    QTest::newRow("list nested") << int(Kind::TextList) << QByteArray("[[\"a\"]]") << false;
    QTest::newRow("list bad utf-8") << int(Kind::TextList) << QByteArray("[\"\xff\"]") << false;
    QTest::newRow("list trailing") << int(Kind::TextList) << QByteArray("[] x") << false;
    QTest::newRow("list ok") << int(Kind::TextList) << QByteArray("[\"a\",\"b\"]") << true;

    QTest::newRow("map array") << int(Kind::Map) << QByteArray("[]") << false;
    QTest::newRow("map null") << int(Kind::Map) << QByteArray("null") << false;
    QTest::newRow("map open") << int(Kind::Map) << QByteArray("{") << false;
    QTest::newRow("map ok") << int(Kind::Map) << QByteArray("{\"image\":\"a\",\"url\":null}")
                            << true;
    // Builds an object of exactly `depth` levels, for depth 1 and up: nested(1) is {} and
    // nested(3) is {"a":{"a":{}}}. The two rows below pin the limit between 64 and 65 levels.
    const auto nested = [](int depth) {
        return QByteArray("{\"a\":").repeated(depth - 1) + "{}" +
               QByteArray("}").repeated(depth - 1);
    };
    QTest::newRow("map 64 deep") << int(Kind::Map) << nested(64) << true;
    QTest::newRow("map 65 deep") << int(Kind::Map) << nested(65) << false;
    // Far past the depth limit, the answer must still be a plain refusal; a parser recursing once
    // per bracket could exhaust the stack here.
    QTest::newRow("map very deep") << int(Kind::Map) << QByteArray(200000, '[') << false;

    QTest::newRow("bytes anything") << int(Kind::Bytes) << QByteArray("\0\xff\x80", 3) << true;
}

void KvValueTest::decodeRejectsMalformed() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const std::optional<KvValue> value = KvValue::decode(kind, bytes);
    QCOMPARE(value.has_value(), valid);
    if (value)
        QCOMPARE(int(value->kind()), kind);
}

void KvValueTest::roundTrip_data() {
    QTest::addColumn<int>("index");
    // The bound must match the length of the array in roundTrip(): a larger one would index past
    // its end, a smaller one would leave samples untested.
    for (int i = 0; i < 10; ++i)
        QTest::addRow("%d", i) << i;
}

void KvValueTest::roundTrip() {
    QFETCH(int, index);
    // The dereferenced maps are JSON objects, which fromMap() accepts.
    const KvValue values[] = {
        KvValue::fromText(QString()),
        KvValue::fromText(QStringLiteral("\uFEFF开头的标记 \"quotes\" ") + QChar(0)),
        KvValue::fromInt(std::numeric_limits<qint64>::min()),
        KvValue::fromInt(std::numeric_limits<qint64>::max()),
        KvValue::fromTextList({}),
        KvValue::fromTextList({QString(), QStringLiteral("搜索"), QStringLiteral("a\"b\\c")}),
        *KvValue::fromMap(Json::object()),
        *KvValue::fromMap(Json::parse(R"({"image":"https://x/a.png","url":null,"n":{"k":[1]}})")),
        KvValue::fromBytes(QByteArray()),
        KvValue::fromBytes(QByteArray("\0\x01\xfe\xff", 4)),
    };
    const KvValue& value = values[index];
    const std::optional<QByteArray> bytes = value.encode();
    QVERIFY(bytes);
    // The kind is handed over separately because decode() takes it beside the bytes.
    const std::optional<KvValue> back = KvValue::decode(int(value.kind()), *bytes);
    QVERIFY(back);
    QVERIFY(*back == value);
}

void KvValueTest::unstorableMaps() {
    QVERIFY(!KvValue::fromMap(Json::array()));
    QVERIFY(!KvValue::fromMap(Json("text")));
    // A JSON object is accepted without a look at its strings; the lone 0xFF is not UTF-8, so the
    // failure shows up when encode() has to write it out.
    const std::optional<KvValue> badText = KvValue::fromMap(Json{{"k", std::string("\xff")}});
    QVERIFY(badText);
    QVERIFY(!badText->encode());
}

QTEST_GUILESS_MAIN(KvValueTest)
#include "kv_value_test.moc"
