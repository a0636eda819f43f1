/*
 * Checks how JSON text is measured for nesting and when parsing gives an empty result: brackets
 * inside strings must not add depth, text nested past the bound or not JSON must be turned down,
 * and valid text must dump back unchanged.
 */
#include "model/json_text.h"

#include <QtTest>

#include <string>

class TestJsonText : public QObject {
    Q_OBJECT

    static QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

private slots:
    void depthSkipsStrings_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("scalar") << QByteArray("12") << 0;
        // The outer list, the map and the inner list make three levels.
        QTest::newRow("map in list") << QByteArray("[{\"a\":[1]}]") << 3;
        QTest::newRow("brackets in a string") << QByteArray("{\"a\":\"[[[{{\"}") << 1;
        // The escaped quote does not end the string, so its three brackets add nothing; the outer
        // list and the empty one after the string give 2.
        QTest::newRow("escaped quote in a string") << QByteArray("[\"\\\"[[[\", []]") << 2;
    }
    void depthSkipsStrings() {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(JsonText::nestingDepth(text), depth);
    }

    void boundsNesting() {
        QVERIFY(JsonText::parse(nested(JsonText::kMaxDepth)).has_value());
        // Deeper values would overflow the stack when copied or destroyed, so they never parse.
        QVERIFY(!JsonText::parse(nested(JsonText::kMaxDepth + 1)).has_value());
        QVERIFY(!JsonText::parse(nested(100000)).has_value());
    }

    void refusesWhatIsNotJson() {
        QVERIFY(!JsonText::parse("{").has_value());
        QVERIFY(!JsonText::parse("<html></html>").has_value());
        QVERIFY(!JsonText::parse("").has_value());
        const auto value = JsonText::parse("{\"status\":1,\"msg\":\"好\"}");
        QVERIFY(value.has_value());
        QCOMPARE(value->dump(), std::string("{\"status\":1,\"msg\":\"好\"}"));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_json_text.moc"
