/*
 * Checks what a markdown command does to a text and to the caret, first as a plain conversion and
 * then through the toolbar on a real field. A table gives one run per row: the command, the text
 * with two offsets, and the expected text, lengths and caret. Each run converts the text, converts
 * it again with the offsets swapped, and then gives the same command to a tool view holding that
 * text and selection. Rows whose offsets lie beyond the text end before that last step. Lengths
 * and positions count UTF-16 units throughout.
 */
#include "markdown/markdown_format.h"
#include "markdown/markdown_tool_view.h"
#include "theme/style_theme.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <optional>

// QtTest carries the columns of a table in QVariant, so these types must be declared as metatypes,
// outside any namespace, before the table uses them.
Q_DECLARE_METATYPE(MarkdownType)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMarkdownFormat : public QObject {
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
};

void TestMarkdownFormat::convert_data() {
    QTest::addColumn<MarkdownType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<std::optional<QString>>("link");
    QTest::addColumn<QString>("data");
    // Counts the text put in place of the selection, with the selected part where it is kept:
    // "**world**" is 9.
    QTest::addColumn<int>("insertedLength");
    // The distance from the end of the inserted text back into the markup. It is reported for a
    // selection too, although the caret then stays behind the markup: bold at a caret ends at 5 +
    // 4 - 2 = 7, bold on a word at 6 + 9 = 15.
    QTest::addColumn<int>("caretBack");
    // Where the toolbar leaves the caret in the new text: behind the markup, stepped back into
    // it when nothing was selected.
    QTest::addColumn<int>("caret");

    using T = MarkdownType;
    const std::optional<QString> none;
    const std::optional<QString> linkU = QStringLiteral("u");
    const std::optional<QString> linkV = QStringLiteral("v");
    const QString q = QStringLiteral("\"");
    const QString smile = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QString bt = QStringLiteral("```");

    QTest::newRow("bold caret") << T::bold << "hello world" << 5 << 5 << "" << none
                                << "hello**** world" << 4 << 2 << 7;
    QTest::newRow("bold reversed selection")
        << T::bold << "hello world" << 11 << 6 << "" << none << "hello **world**" << 9 << 2 << 15;
    QTest::newRow("italic") << T::italic << "ab" << 0 << 1 << "" << none << "*a*b" << 3 << 1 << 3;
    QTest::newRow("strikethrough caret")
        << T::strikethrough << "" << 0 << 0 << "" << none << "~~~~" << 4 << 2 << 2;
    // Without an address the link text serves as the address too. The selected SEL is replaced by
    // the given text, not wrapped: start 1 + length 6 puts the caret at 7.
    QTest::newRow("link without target")
        << T::link << "xSELy" << 1 << 4 << "t" << none << "x[t](t)y" << 6 << 0 << 7;
    QTest::newRow("link with target")
        << T::link << "" << 0 << 0 << "t" << linkU << "[t](u)" << 6 << 0 << 6;
    QTest::newRow("title1 inside a word")
        << T::title1 << "hello" << 3 << 5 << "" << none << "hel# lo" << 4 << 0 << 7;
    // A heading marks just the start of the selection, where the list and quote commands below
    // mark each selected line.
    QTest::newRow("title2 marks the first line only")
        << T::title2 << "a\nb" << 0 << 3 << "" << none << "## a\nb" << 6 << 0 << 6;
    QTest::newRow("title3 caret") << T::title3 << "x" << 1 << 1 << "" << none << "x### " << 4 << 0
                                  << 5;
    QTest::newRow("title4") << T::title4 << "t" << 0 << 1 << "" << none << "#### t" << 6 << 0 << 6;
    QTest::newRow("title5") << T::title5 << "t" << 0 << 1 << "" << none << "##### t" << 7 << 0 << 7;
    QTest::newRow("title6") << T::title6 << "t" << 0 << 1 << "" << none << "###### t" << 8 << 0
                            << 8;
    QTest::newRow("listnum three lines") << T::listnum << "one\ntwo\nthree" << 0 << 13 << "" << none
                                         << "1. one\n2. two\n3. three" << 22 << 0 << 22;
    QTest::newRow("listnum caret")
        << T::listnum << "" << 0 << 0 << "" << none << "1. " << 3 << 0 << 3;
    // Splitting "a\n" at the break leaves an empty second line, which is numbered as well: 4 + 1 +
    // 3 = 8 units.
    QTest::newRow("listnum trailing break gives an empty last line")
        << T::listnum << "a\n"
        << 0 << 2 << "" << none << "1. a\n2. " << 8 << 0 << 8;
    QTest::newRow("list two lines")
        << T::list << "a\nb" << 0 << 3 << "" << none << "- a\n- b" << 7 << 0 << 7;
    QTest::newRow("list caret") << T::list << "" << 0 << 0 << "" << none << "- " << 2 << 0 << 2;
    QTest::newRow("code caret") << T::code << "" << 0 << 0 << "" << none << bt + bt << 6 << 3 << 3;
    QTest::newRow("code selection")
        << T::code << "x=1" << 0 << 3 << "" << none << bt + "x=1" + bt << 9 << 3 << 9;
    QTest::newRow("blockquote two lines")
        << T::blockquote << "a\nb" << 0 << 3 << "" << none << "> a\n> b" << 7 << 0 << 7;
    QTest::newRow("blockquote caret")
        << T::blockquote << "" << 0 << 0 << "" << none << "> " << 2 << 0 << 2;
    QTest::newRow("separator") << T::separator << "x" << 0 << 1 << "" << none << "\n----------\nx"
                               << 13 << 0 << 13;
    QTest::newRow("separator caret")
        << T::separator << "" << 0 << 0 << "" << none << "\n----------\n"
        << 12 << 0 << 12;
    QTest::newRow("image replaces the selection")
        << T::image << "old" << 0 << 3 << "a.png" << linkU << "![a.png](u)\n"
        << 12 << 0 << 12;
    // The markup is 28 units long with its closing line break, so the caret lands at 3 + 28 = 31.
    QTest::newRow("video appended at the end")
        << T::video << "end" << 3 << 3 << "p" << linkV
        << "end[dplayer url=" + q + "v" + q + " pic=" + q + "p" + q + " /]\n"
        << 28 << 0 << 31;

    // Offsets are UTF-16 units: a character beyond the basic plane counts twice.
    QTest::newRow("bold on a surrogate pair") << T::bold << "a" + smile + "b" << 1 << 3 << ""
                                              << none << "a**" + smile + "**b" << 6 << 2 << 7;
    QTest::newRow("caret behind a surrogate pair")
        << T::italic << smile << 2 << 2 << "" << none << smile + "**" << 2 << 1 << 3;
    // The text is 3 units long and offset 2 falls between the halves of the emoji. The end moves
    // on to 3, which gives 2 + 3 + 2 = 7 inserted units.
    QTest::newRow("selection end inside a pair takes the whole character")
        << T::strikethrough << "a" + smile << 2 << 0 << "" << none << "~~a" + smile + "~~" << 7 << 2
        << 7;
    QTest::newRow("caret inside a pair moves before it")
        << T::bold << smile << 1 << 1 << "" << none << "****" + smile << 4 << 2 << 2;
    // Both offsets, 9 and 7, are brought back to 2, the length of the text, so this counts as a
    // caret and not as a selection.
    QTest::newRow("offsets beyond the text apply at its end")
        << T::list << "ab" << 9 << 7 << "" << none << "ab- " << 2 << 0 << 4;
}

void TestMarkdownFormat::convert() {
    QFETCH(MarkdownType, type);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, alt);
    QFETCH(std::optional<QString>, link);
    QFETCH(QString, data);
    QFETCH(int, insertedLength);
    QFETCH(int, caretBack);
    QFETCH(int, caret);

    const ResultMarkdown r = MarkdownFormat::convertToMarkdown(type, text, from, to, alt, link);
    QCOMPARE(r.data, data);
    QCOMPARE(r.insertedLength, insertedLength);
    QCOMPARE(r.caretBack, caretBack);

    // The direction of a selection must not matter, so the same offsets the other way round have
    // to give the same result.
    const ResultMarkdown swapped =
        MarkdownFormat::convertToMarkdown(type, text, to, from, alt, link);
    QCOMPARE(swapped.data, r.data);
    QCOMPARE(swapped.insertedLength, r.insertedLength);
    QCOMPARE(swapped.caretBack, r.caretBack);

    // The command from the toolbar, on a field holding the text and the selection (a field
    // cannot hold offsets beyond its text): the text it shows and where its caret is.
    if (std::max(from, to) > text.size())
        return;
    MarkDownToolView view({}, text, nullptr, QString(), StyleTheme::font_black_31_14);
    QTextCursor selection = view.field()->textCursor();
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once the cursor is set back.
    view.field()->setTextCursor(selection);
    // The table writes a missing alt text as an empty string, which the toolbar takes as nullopt.
    view.onTap(type, alt.isEmpty() ? std::nullopt : std::optional<QString>(alt), link);
    QCOMPARE(view.field()->toPlainText(), data);
    QCOMPARE(view.field()->textCursor().position(), caret);
    QVERIFY(!view.field()->textCursor().hasSelection());
}

// The second half of convert() builds a widget, which needs the application that QTEST_MAIN
// creates.
QTEST_MAIN(TestMarkdownFormat)
#include "test_markdown_format.moc"
