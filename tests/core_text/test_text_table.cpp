/*
 * Checks the table that turns short keys into on-screen texts: which JSON it refuses, how the
 * shared copy is loaded, and whether the keys in use resolve. Qt Test runs the slots in
 * declaration order, and they depend on it: the first needs the shared table empty,
 * shippedTableLoads() fills it, and later lookups through Utils::txt() rely on that. Malformed
 * input is tried mainly on separate TextTable objects, which leaves the shared one alone. The last
 * two tests gather keys from the source tree and from a list file and report those without a text.
 */
#include "text/text_table.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A lookup that fails returns this text instead of an error, so comparing with it is how these
// tests detect a missing key.
const QString kUnknown = QStringLiteral("未知");

// Literal lookups in C++ source: txt("k"), Utils::txt(u"k"_s), txt(QStringLiteral("k")).
// A computed key such as txt("a" + b) is not a literal lookup and is skipped.
QStringList lookedUpKeys(const QString& source) {
    // The lookbehind keeps loadtxt( and my_txt( out, and the closing parenthesis required after
    // the literal keeps out "a" + suffix. Group 1 holds a QStringLiteral key, group 2 a plain or
    // u""_s one; a key containing a backslash is not matched.
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?<!\w)txt\(\s*(?:QStringLiteral\(\s*"([^"\\]*)"\s*\)|u?"([^"\\]*)"(?:_s)?)\s*\))re"));
    QStringList keys;
    for (auto it = lookup.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The group that took no part in the match has length 0. For txt(u"fuli"_s) group 1 is
        // empty, so the key comes from group 2.
        keys << (match.capturedLength(1) > 0 ? match.captured(1) : match.captured(2));
    }
    return keys;
}

// Reads the resource with Qt's own parser, giving shippedTableLoads() something independent to
// compare the table with. An unreadable resource gives an empty object, which the caller checks
// for.
QJsonObject shippedObject() {
    QFile file(QString::fromLatin1(Utils::kTextTableResource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestTextTable : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the shared table is still empty here.
    void sharedTableBeforeLoad();
    void badTable_data();
    void badTable();
    void unreadableFile();
    void shippedTableLoads();
    void secondLoadReadsNothing();
    void placeholders_data();
    void placeholders();
    void keyExtractor_data();
    void keyExtractor();
    void sourceLookupsResolve();
    void documentedKeysResolve();
};

void TestTextTable::sharedTableBeforeLoad() {
    QCOMPARE(Utils::txt(QStringLiteral("apbt")), kUnknown);
    QCOMPARE(Utils::txt(QStringLiteral("dlsx")), kUnknown);

    QString error;
    // A failed load must leave the shared table empty and must not count as the one load, or
    // shippedTableLoads() could no longer fill it.
    QVERIFY(!Utils::loadJSONBytes(R"({"apbt": 1})", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(TextTable::shared().isEmpty());
    QCOMPARE(Utils::txt(QStringLiteral("apbt")), kUnknown);
}

void TestTextTable::badTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // These four rows are well-formed JSON but for the bytes inside the string, so the error has
    // to come from the encoding check.
    QTest::newRow("invalid byte") << QByteArray("{\"a\": \"x\xff\"}") << "UTF-8";
    QTest::newRow("truncated sequence") << QByteArray("{\"a\": \"\xe6\x9c\"}") << "UTF-8";
    QTest::newRow("overlong slash") << QByteArray("{\"a\": \"\xc0\xaf\"}") << "UTF-8";
    QTest::newRow("encoded surrogate") << QByteArray("{\"a\": \"\xed\xa0\x80\"}") << "UTF-8";
    QTest::newRow("empty") << QByteArray() << "not JSON";
    QTest::newRow("unterminated") << QByteArray(R"({"a": "x")") << "not JSON";
    QTest::newRow("trailing garbage") << QByteArray(R"({"a": "x"} y)") << "not JSON";
    // Valid JSON with the wrong outermost type, which has a message of its own.
    QTest::newRow("array") << QByteArray(R"(["a", "b"])") << "not a JSON object";
    // Refused by the parser or as a non-object, depending on the Qt version.
    QTest::newRow("bare text") << QByteArray(R"("a")") << "is not";
    // The error must name the offending key in quotes. A good entry stands beside the bad one,
    // before or after it, so a table that kept the entries read so far would fail the isEmpty()
    // check in badTable().
    QTest::newRow("number value") << QByteArray(R"({"a": "x", "bad": 1})") << "\"bad\"";
    QTest::newRow("null value") << QByteArray(R"({"bad": null, "a": "x"})") << "\"bad\"";
    QTest::newRow("bool value") << QByteArray(R"({"bad": true})") << "\"bad\"";
    QTest::newRow("object value") << QByteArray(R"({"bad": {"a": "x"}})") << "\"bad\"";
    QTest::newRow("list value") << QByteArray(R"({"bad": ["x"]})") << "\"bad\"";
}

void TestTextTable::badTable() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // A new table for each row keeps the rows independent of one another and of the shared table.
    TextTable table;
    QString error;
    QVERIFY(!table.loadBytes(bytes, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(table.isEmpty());
    QCOMPARE(table.text(QStringLiteral("a")), kUnknown);

    // A good table loads afterwards: the failure left nothing behind.
    QVERIFY(table.loadBytes(R"({"a": "文字"})"));
    QCOMPARE(table.text(QStringLiteral("a")), QStringLiteral("文字"));
}

void TestTextTable::unreadableFile() {
    TextTable table;
    QString error;
    const QString path = QStringLiteral("/nonexistent/ext.json");
    QVERIFY(!table.loadFile(path, &error));
    // The message must contain the path, so that a failed load tells which file was meant.
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(table.isEmpty());
}

void TestTextTable::shippedTableLoads() {
    QString error;
    QVERIFY2(Utils::loadJSON(&error), qPrintable(error));
    QVERIFY(error.isEmpty());

    const QJsonObject raw = shippedObject();
    QVERIFY(!raw.isEmpty());
    // Equal sizes, together with each raw key giving its raw text below, mean that the table holds
    // exactly the resource's entries.
    QCOMPARE(TextTable::shared().size(), raw.size());
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it) {
        const QString text = it.value().toString();
        // An empty text or one equal to the missing-key text would hide a fault on screen.
        QVERIFY2(!text.isEmpty() && text != kUnknown, qPrintable(it.key()));
        QCOMPARE(Utils::txt(it.key()), text);
    }

    // Keys match exactly: "APBT" does not find "apbt", and an empty key is simply unknown.
    QCOMPARE(Utils::txt(QStringLiteral("nosuchkey")), kUnknown);
    QCOMPARE(Utils::txt(QString()), kUnknown);
    QCOMPARE(Utils::txt(QStringLiteral("APBT")), kUnknown);
}

void TestTextTable::secondLoadReadsNothing() {
    const QString before = Utils::txt(QStringLiteral("apbt"));
    // Without this check the final comparison would also pass on an unloaded table, with the
    // unknown text on both sides.
    QVERIFY(before != kUnknown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString badPath = dir.filePath(QStringLiteral("ext.json"));
    QFile bad(badPath);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // This is a valid table with another text for the same key, so reading it would show in the
    // last comparison.
    bad.write(R"({"apbt": "other"})");
    bad.close();

    QString error;
    // Once the table is loaded, the load functions report success without using their argument:
    // even a missing file and bytes that are not JSON return true and leave the error empty.
    QVERIFY(Utils::loadJSONFile(badPath, &error));
    QVERIFY(Utils::loadJSONFile(QStringLiteral("/nonexistent/ext.json"), &error));
    QVERIFY(Utils::loadJSONBytes("not json", &error));
    QVERIFY(Utils::loadJSON(&error));
    QVERIFY(error.isEmpty());
    QCOMPARE(Utils::txt(QStringLiteral("apbt")), before);
}

void TestTextTable::placeholders_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("marker");

    // Callers replace these markers with numbers, names or dates.
    QTest::newRow("reply count") << "ckqbhf"
                                 << "0";
    QTest::newRow("post count") << "qbtw"
                                << "0";
    QTest::newRow("plan days") << "kdescrib"
                               << "0";
    QTest::newRow("balance") << "jbbzqcz"
                             << "00";
    QTest::newRow("balance enough") << "fbdzxjb"
                                    << "00";
    QTest::newRow("price") << "bcgmxh"
                           << "00";
    QTest::newRow("vip name") << "ndqhyxs"
                              << "00";
    QTest::newRow("discount") << "ndqhyxs"
                              << "##";
    QTest::newRow("vip line name") << "gfbpf"
                                   << "000";
    QTest::newRow("vip line date") << "gfbpf"
                                   << "##";
    QTest::newRow("video limit") << "qxzbmbv"
                                 << "100";
    // This marker is itself a table text, looked up while the rows are built. Before the load it
    // would be the unknown text, which placeholders() refuses as a marker.
    QTest::newRow("groups header") << "jqfqv" << Utils::txt(QStringLiteral("jqfqv1"));
}

void TestTextTable::placeholders() {
    QFETCH(QString, key);
    QFETCH(QString, marker);

    const QString text = Utils::txt(key);
    QVERIFY(text != kUnknown);
    QVERIFY(!marker.isEmpty() && marker != kUnknown);
    // No hit would leave a caller nothing to replace, and two would be replaced twice.
    // QString::count() counts overlapping hits, so "000" contains "00" twice and fails. For digit
    // markers the zeros are counted as well: with the marker "100", a text that also holds a
    // separate 0 has three zeros instead of two.
    QVERIFY2(text.count(marker) == 1, qPrintable(text));
    // A stray digit would be taken for part of the marker.
    if (marker.front().isDigit())
        QVERIFY2(text.count(QLatin1Char('0')) == marker.count(QLatin1Char('0')), qPrintable(text));
}

void TestTextTable::keyExtractor_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("qualified") << R"(title = Utils::txt("apbt");)" << QStringList{"apbt"};
    QTest::newRow("spaces") << R"(label->setText(txt( "souye" ));)" << QStringList{"souye"};
    // The three accepted spellings in one expression; the keys are expected in source order,
    // whichever group matched.
    QTest::newRow("literal kinds")
        << R"(txt(u"fuli"_s) + txt(QStringLiteral("shequ")) + Utils::txt("mq"))"
        << QStringList{"fuli", "shequ", "mq"};
    QTest::newRow("not lookups") << R"(loadtxt("x"); my_txt("y"); txt(key); txt("a" + suffix);)"
                                 << QStringList{};
    QTest::newRow("multi-line") << "a(Utils::txt(\"fq\"),\n  Utils::txt(\"sq\"));"
                                << QStringList{"fq", "sq"};
}

void TestTextTable::keyExtractor() {
    QFETCH(QString, source);
    QFETCH(QStringList, keys);
    QCOMPARE(lookedUpKeys(source), keys);
}

// Unresolved keys are collected across the whole tree, so one run reports them together with their
// files.
void TestTextTable::sourceLookupsResolve() {
    const QString root = QStringLiteral(VEXA_SOURCE_DIR "/src");
    QVERIFY(QFileInfo(root).isDir());

    QStringList unresolved;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        for (const QString& key : lookedUpKeys(QString::fromUtf8(file.readAll()))) {
            if (Utils::txt(key) == kUnknown)
                unresolved << QStringLiteral("%1: \"%2\"").arg(path, key);
        }
    }
    // A tree without sources would have no unresolved keys either, so finding none counts only if
    // files were read.
    QVERIFY(files > 0);
    QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(u'\n')));
}

void TestTextTable::documentedKeysResolve() {
    QFile list(QStringLiteral(VEXA_TEST_DATA_DIR "/text_keys.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));

    QStringList keys;
    QStringList unresolved;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n')) {
        // Trimming makes indented keys comparable and turns lines of blanks into empty ones, which
        // are skipped.
        const QString key = line.trimmed();
        if (key.isEmpty())
            continue;
        keys << key;
        if (Utils::txt(key) == kUnknown)
            unresolved << key;
    }
    // An empty list must fail, since it would otherwise pass with nothing looked up.
    QVERIFY(!keys.isEmpty());
    QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(u' ')));
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "test_text_table.moc"
