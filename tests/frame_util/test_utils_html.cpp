/*
 * Checks Utils::convertEmojiAndHtml, which turns HTML character references and backslash-u escapes
 * into text, and the name table behind it. The rows of convert_data feed convert, one comparison
 * each. Two further tests walk kHtmlEntities itself, one for its order and size, the other
 * decoding each name alone and between brackets, so a changed table entry is covered without a new
 * row.
 */
#include "util/html_entities_table.inc"
#include "util/utils_html.h"

#include <QTest>

#include <string_view>

namespace {

// Goes through UTF-32, so a code point above U+FFFF becomes the two QChars of its surrogate pair.
QString fromCodePoints(std::initializer_list<char32_t> points) {
    QString text;
    for (char32_t cp : points)
        text += QString::fromUcs4(&cp, 1);
    return text;
}

} // namespace

class TestUtilsHtml : public QObject {
    Q_OBJECT

private slots:
    void convert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString grin = QString::fromUtf8("😀");

        QTest::newRow("plain") << "plain text, a & b"
                               << "plain text, a & b";
        // References are read once: "&amp;" gives "&", which must not join the "lt;" behind it and
        // be read again as "<".
        QTest::newRow("decoded once") << "&amp;lt;"
                                      << "&lt;";
        QTest::newRow("named") << "&lt;b&gt; &quot;x&quot; &copy; &hellip;"
                               << QString::fromUtf8("<b> \"x\" © …");
        QTest::newRow("two code points") << "&NotEqualTilde;" << fromCodePoints({0x2242, 0x0338});
        QTest::newRow("case matters") << "&AMP; &Amp;"
                                      << "& &Amp;";
        QTest::newRow("legacy without semicolon")
            << "&lt &copy2024 &ampx" << QString::fromUtf8("< ©2024 &x");
        // Without a semicolon the longest prefix that may stand alone wins: "&notin;" is a full
        // name, but "&notin" falls back to "&not" and leaves "in".
        QTest::newRow("longest legacy prefix")
            << "&notit; &notin; &notin" << QString::fromUtf8("¬it; ∉ ¬in");
        QTest::newRow("not legacy needs semicolon")
            << "&hellip &nbspx" << QString::fromUtf8("&hellip \u00a0x");
        QTest::newRow("unknown name") << "&unknown; &;"
                                      << "&unknown; &;";
        QTest::newRow("ampersand at the end") << "fish &"
                                              << "fish &";
        QTest::newRow("hex emoji") << "&#x1F600;" << grin;
        QTest::newRow("decimal emoji") << "&#128512;" << grin;
        QTest::newRow("hex upper X") << "&#X41;&#x6a;"
                                     << "Aj";
        QTest::newRow("numeric without semicolon") << "&#65x&#x42"
                                                   << "AxB";
        QTest::newRow("no digits") << "&#; &#x; &#xg;"
                                   << "&#; &#x; &#xg;";
        QTest::newRow("zero") << "&#0;" << QString(QChar(0xFFFD));
        // 0x80 and 0x99 take their windows-1252 meaning, while 0x81 has none and stays as it is.
        QTest::newRow("windows-1252 range")
            << "&#128;&#x99;&#x81;" << QString::fromUtf8("€™") + QChar(0x81);
        QTest::newRow("surrogate reference") << "&#xD83D;" << QString(QChar(0xFFFD));
        QTest::newRow("beyond unicode") << "&#x110000;" << QString(QChar(0xFFFD));
        // More digits than 64 bits can hold must end like 0x110000, not wrap round to some valid
        // character.
        QTest::newRow("overflowing digits")
            << "&#99999999999999999999999;" << QString(QChar(0xFFFD));
        QTest::newRow("chinese around")
            << QString::fromUtf8("中&amp;文") << QString::fromUtf8("中&文");

        QTest::newRow("escaped pair") << R"(\\ud83d\\ude00!)" << grin + "!";
        QTest::newRow("escaped upper hex") << R"(\\u00E9\\u00e9)" << QString::fromUtf8("éé");
        // An escape takes exactly four digits, so 0041 gives "A" and the last 1 stays text.
        QTest::newRow("four digits only") << R"(\\u00411)"
                                          << "A1";
        QTest::newRow("short escape kept") << R"(\\u00g1 \\u12)"
                                           << R"(\\u00g1 \\u12)";
        QTest::newRow("one backslash kept") << R"(\u0041)"
                                            << R"(\u0041)";
        // The references first give two backslashes, which together with u0041 then form an
        // escape; the other order would leave it undecoded.
        QTest::newRow("references first") << "&#92;&#92;u0041"
                                          << "A";
    }
    void convert() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Utils::convertEmojiAndHtml(text), expected);
    }

    // Strictly less also rejects a duplicate name. The comparison is by byte, so capitals sort
    // before small letters.
    void tableIsSortedForLookup() {
        using namespace Utils::html_detail;
        QCOMPARE(kHtmlEntityCount, 2231);
        for (int i = 1; i < kHtmlEntityCount; ++i) {
            const std::string_view before(kHtmlEntities[i - 1].name);
            const std::string_view after(kHtmlEntities[i].name);
            QVERIFY2(before < after, kHtmlEntities[i].name);
        }
    }

    // Every name of the table decodes to its characters, also where it stands at the very end.
    void everyNameDecodes() {
        using namespace Utils::html_detail;
        for (const HtmlEntity& entity : kHtmlEntities) {
            QString expected = fromCodePoints({entity.first});
            // A second value of 0 marks a name that stands for one code point.
            if (entity.second != 0)
                expected += fromCodePoints({entity.second});
            const QString name = QString::fromLatin1(entity.name);
            QCOMPARE(Utils::convertEmojiAndHtml(u'&' + name), expected);
            // No semicolon is added here: a name that needs one carries it in the table.
            QCOMPARE(Utils::convertEmojiAndHtml(u'[' + (u'&' + name) + u']'),
                     u'[' + expected + u']');
        }
    }
};

QTEST_GUILESS_MAIN(TestUtilsHtml)
#include "test_utils_html.moc"
