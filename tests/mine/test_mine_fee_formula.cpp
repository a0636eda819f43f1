// The withdrawal fee formula: the table of formulas and their fee figures, the written-back
// values, and the caps, in the C locale and again under a decimal-comma locale.
#include "mine/mine_fee_formula.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <optional>

namespace {

// Stands for "no fee" in a column that can hold only integers. No row expects this value as a real
// fee, so a missing result cannot be mistaken for one.
constexpr qint64 kNoNumber = std::numeric_limits<qint64>::min();

// The C locale in force when the run began, kept as a copy because later setlocale calls may
// overwrite the returned text.
std::string startLocale;

bool tryCommaLocales() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        // A locale that loads is not enough; its decimal point must really be a comma. Qt's
        // default locale is switched too, so that both C and Qt number conversions would show a
        // dependence on the locale.
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            return true;
        }
    }
    return false;
}

/// Under a decimal-comma locale, for the rows marked so: an installed one, else the one the
/// build compiled; false when there is neither.
bool enterCommaLocale() {
    if (tryCommaLocales())
        return true;
    // LOCPATH tells the C library where to look for compiled locales. It is set only when the
    // environment left it empty, and taken back if it does not help. After a success it stays set,
    // so later calls find the locale at the first try.
    if (qEnvironmentVariableIsEmpty("LOCPATH")) {
        qputenv("LOCPATH", VEXA_COMMA_LOCALE_DIR);
        if (tryCommaLocales())
            return true;
        qunsetenv("LOCPATH");
    }
    return false;
}

void leaveCommaLocale() {
    std::setlocale(LC_ALL, startLocale.c_str());
    QLocale::setDefault(QLocale::system());
}

} // namespace

// The fee table runs each formula twice, once per locale, because a conversion that followed the
// locale would misread "0.02" or write "7,0" between steps.
class TestMineFeeFormula : public QObject {
    Q_OBJECT

    void addTable() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("fee");
        // Fractions are rounded up: 75*0.05+1 is 4.75 and gives 5, while 0-4.5 gives -4. Reduction
        // works on text, so "2*3+12*3" must become 6+36, or 42; replacing the text "2*3"
        // everywhere would also hit "12*3" and give 6+16.
        const struct {
            const char* name;
            const char* formula;
            qint64 amount;
            qint64 fee;
        } rows[] = {
            {"groups and a power", "$amount*0.02+(3-1)^2", 150, 7},
            {"4.75 is raised to 5", "$amount*0.05+1", 75, 5},
            {"binary 7.000000000000001 is raised to 8", "$amount*0.07", 100, 8},
            {"only the matched product is replaced", "2*3+12*3", 0, 42},
            {"differences from the left", "1-2-3", 0, -4},
            {"mixed sums from the left", "5-10+3", 0, -2},
            {"powers from the left", "2^3^2", 0, 64},
            {"remainder of a negative left", "-7%3", 0, 2},
            {"remainder of a negative right", "7%-3", 0, 1},
            {"sign after an operator binds to the power", "2*-3^2", 0, 18},
            {"minus between numbers is an operator", "0-3^2", 0, -9},
            {"negative group result read back", "2-(3-5)", 0, 4},
            {"blanks removed, 0.30000000000000004 raised", "$amount * 0.1", 3, 1},
            {"a negative fee is raised towards zero", "0-4.5", 0, -4},
            {"nested groups", "((2+3)*(1+1))^2", 0, 100},
            {"amount used twice", "$amount+$amount/2", 9, 14},
            {"largest amount", "$amount*50000", 20000000, 1000000000000},
            {"division by zero", "$amount/0", 150, kNoNumber},
            {"empty formula", "", 150, kNoNumber},
            {"a letter", "$amount*x", 150, kNoNumber},
            {"unmatched parenthesis", "(1+2", 0, kNoNumber},
            {"two points in an operand", "1.2.3+1", 0, kNoNumber},
            {"an exponent is not a number", "1e3+1", 0, kNoNumber},
            {"a tab is no blank", "1+\t2", 0, kNoNumber},
            {"power out of range", "$amount^999", 99999999, kNoNumber},
            {"finite but beyond the integer", "$amount^3", 99999999, kNoNumber},
            {"not a number", "(0-8)^0.5", 0, kNoNumber},
        };
        // The suffix is more than a label: feeTable() reads it from the row's tag to decide
        // whether to switch the locale.
        for (const bool comma : {false, true})
            for (const auto& r : rows)
                QTest::addRow("%s%s", r.name, comma ? " (decimal comma)" : "")
                    << QString::fromUtf8(r.formula) << r.amount << r.fee;
    }

private slots:
    // The run under LC_ALL of a decimal-comma locale must really be in it, for every row.
    void initTestCase() {
        startLocale = std::setlocale(LC_ALL, nullptr);
        if (qgetenv("LC_ALL").startsWith("de_DE"))
            QCOMPARE(std::localeconv()->decimal_point[0], ',');
    }
    // Runs after each row, also a failed or skipped one, so a comma locale cannot leak into the
    // next.
    void cleanup() { leaveCommaLocale(); }

    void feeTable_data() { addTable(); }
    void feeTable() {
        QFETCH(QString, formula);
        QFETCH(qint64, amount);
        QFETCH(qint64, fee);
        // A missing locale skips the row, so it does not pass without having tested the comma.
        if (QByteArray(QTest::currentDataTag()).endsWith("(decimal comma)") && !enterCommaLocale())
            QSKIP("no decimal-comma locale is installed");
        const std::optional<qint64> got = MineFeeFormula::feeFigure(formula, amount);
        QCOMPARE(got.value_or(kNoNumber), fee);
    }

    // Every step writes its value back as the shortest plain decimal with ".0" after a whole
    // number; the worked example goes through exactly these texts.
    void writtenBack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 7.0 << "7.0";
        QTest::newRow("negative whole") << -4.0 << "-4.0";
        QTest::newRow("fraction") << 4.75 << "4.75";
        // The noise must survive the writing, because it decides the fee: 7.000000000000001 is
        // raised to 8, where a rounded 7.0 would give 7.
        QTest::newRow("binary noise kept") << 100 * 0.07 << "7.000000000000001";
        QTest::newRow("large, no exponent") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
    }
    void writtenBack() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The starting locale comes first, so it has been checked even when the loop ends early
        // for want of a comma locale.
        for (const bool comma : {false, true}) {
            if (comma && !enterCommaLocale())
                break;
            const std::string written = MineFeeFormula::writeNumber(value);
            QCOMPARE(QString::fromStdString(written), text);
            // The text must read back to exactly the same double. No row uses -1, so a failed read
            // cannot pass.
            QCOMPARE(MineFeeFormula::readNumber(written).value_or(-1), value);
        }
    }

    void results_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("worked example") << "150*0.02+(3-1)^2"
                                        << "7.0";
        QTest::newRow("a plain number stays as written") << "5"
                                                         << "5";
        // The sum inside is still reduced, but the open parenthesis has no partner, so the text
        // stops at "(3.0", which is not a number.
        QTest::newRow("unreduced text stays") << "(1+2"
                                              << "(3.0";
    }
    void results() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(QString::fromStdString(
                     MineFeeFormula::calcFormula(text.toStdString()).value_or("<none>")),
                 result);
    }

    // A formula past the length cap gives no number at once; one just under it still reduces.
    void caps() {
        // Grows the sum by two characters at a time to the longest that fits the cap.
        std::string sum = "1";
        while (sum.size() + 2 <= size_t(MineFeeFormula::kLengthCap))
            sum += "+1";
        // One digit plus two characters for each further term: "1+1+1" has 5 characters, and 5/2+1
        // gives 3 terms, which is also the sum.
        const qint64 terms = qint64(sum.size() / 2 + 1);
        QCOMPARE(MineFeeFormula::feeFigure(QString::fromStdString(sum), 0).value_or(kNoNumber),
                 terms);
        sum += "+1+1";
        QVERIFY(!MineFeeFormula::feeFigure(QString::fromStdString(sum), 0));
        // The parentheses on both sides and the digit stay just under the cap: for a cap of 100
        // that is 49+1+49, or 99 characters. The nesting is thus about as deep as an accepted
        // formula can have.
        std::string deep(MineFeeFormula::kLengthCap / 2 - 1, '(');
        deep += "2" + std::string(MineFeeFormula::kLengthCap / 2 - 1, ')');
        QCOMPARE(MineFeeFormula::feeFigure(QString::fromStdString(deep), 0).value_or(kNoNumber), 2);
    }
};

QTEST_GUILESS_MAIN(TestMineFeeFormula)
#include "test_mine_fee_formula.moc"
