/*
 * Checks the helpers that turn numbers, byte sizes, times and long digit strings into display
 * text. Each test is a table: the slot ending in _data fills the rows, and the slot of the same
 * name runs once per row. The text table is loaded first, because the expected units are looked up
 * in it by key. The relative time test also replaces the helpers' clock and puts the hooks back
 * afterwards.
 */
#include "hook_doubles.h"
#include "text/text_table.h"
#include "util/utils_format.h"

#include <QTest>
#include <QTimeZone>

class TestUtilsFormat : public QObject {
    Q_OBJECT

private slots:
    // A failure here stops the run before any test that needs a unit text.
    void initTestCase() { QVERIFY(Utils::loadJSON()); }

    // One decimal is kept and the rest cut towards zero: 12.99 gives 12.9, where rounding would
    // give 13.0.
    void formatNum_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut, not rounded") << 1.2345 << "1.2";
        QTest::newRow("nines stay cut") << 12.99 << "12.9";
        QTest::newRow("whole keeps its zero") << 3.0 << "3.0";
        // The sum is stored as slightly more than 0.3, and the cut after one decimal hides the
        // excess.
        QTest::newRow("shortest text, not the binary expansion") << 0.1 + 0.2 << "0.3";
        QTest::newRow("below one") << 0.05 << "0.0";
        // Cutting goes towards zero, so -1.25 gives -1.2; rounding down would give -1.3.
        QTest::newRow("negative") << -1.25 << "-1.2";
        // The shortest form of this value has an exponent, so it must be written out before the
        // decimal is added.
        QTest::newRow("large stays fixed") << 1e21 << "1000000000000000000000.0";
    }
    void formatNum() {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(Utils::formatNum(x), expected);
    }

    // Below 1000 the number stands alone, from 1000 it is divided by 1000, and from 10000 by
    // 10000, each with its own unit. The decimal is cut as in formatNum: 1999 / 1000 = 1.999 gives
    // 1.9.
    void renderFixedNumber_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("unitKey");
        QTest::newRow("0") << qint64(0) << "0"
                           << "";
        QTest::newRow("999") << qint64(999) << "999"
                             << "";
        QTest::newRow("1000") << qint64(1000) << "1.0"
                              << "qa";
        QTest::newRow("1999") << qint64(1999) << "1.9"
                              << "qa";
        QTest::newRow("9999") << qint64(9999) << "9.9"
                              << "qa";
        QTest::newRow("10000") << qint64(10000) << "1.0"
                               << "w";
        QTest::newRow("123456") << qint64(123456) << "12.3"
                                << "w";
        // There is no larger unit at this size: 99999999 / 10000 = 9999.9999 is cut to 9999.9.
        QTest::newRow("99999999") << qint64(99999999) << "9999.9"
                                  << "w";
        QTest::newRow("negative") << qint64(-5) << "-5"
                                  << "";
    }
    void renderFixedNumber() {
        QFETCH(qint64, n);
        QFETCH(QString, number);
        QFETCH(QString, unitKey);
        const QString unit = unitKey.isEmpty() ? QString() : Utils::txt(unitKey);
        // A missing key would put the same unknown text on both sides and let the comparison pass,
        // so it is ruled out first.
        QVERIFY(unit != Utils::unknownText());
        QCOMPARE(Utils::renderFixedNumber(n), number + unit);
    }

    // Steps of 1024 with a cut decimal: 1048575 / 1024 is just under 1024 and shows as 1023.9K
    // instead of moving up to M.
    void renderByteNumber_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("1023") << qint64(1023) << "1023";
        QTest::newRow("1024") << qint64(1024) << "1.0K";
        QTest::newRow("1536") << qint64(1536) << "1.5K";
        QTest::newRow("1048575") << qint64(1048575) << "1023.9K";
        QTest::newRow("1048576") << qint64(1048576) << "1.0M";
        // M is the last unit used here, so 2952790016 / 1048576 = 2816 stays in M.
        QTest::newRow("2.75 GiB") << qint64(2952790016) << "2816.0M";
    }
    void renderByteNumber() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(Utils::renderByteNumber(n), expected);
    }

    // Seconds run up to 59, minutes from 60 to 3600 seconds inclusive, and hours from 3601 to
    // 43200 inclusive. Within a unit the division drops the remainder, so 3599 s is 59 minutes.
    void relativeTime_data() {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("unitKey");
        QTest::newRow("now") << qint64(0) << "1"
                             << "mq";
        QTest::newRow("30 s") << qint64(30'000) << "30"
                              << "mq";
        // A time ahead of now gives a negative difference, which is raised to 1 just like zero.
        QTest::newRow("future") << qint64(-90'000) << "1"
                                << "mq";
        QTest::newRow("59 s") << qint64(59'000) << "59"
                              << "mq";
        QTest::newRow("60 s") << qint64(60'000) << "1"
                              << "fq";
        QTest::newRow("3599 s") << qint64(3'599'000) << "59"
                                << "fq";
        // The upper bound belongs to the minutes, so a full hour reads 60 minutes and one second
        // more reads 1 hour.
        QTest::newRow("3600 s") << qint64(3'600'000) << "60"
                                << "fq";
        QTest::newRow("3601 s") << qint64(3'601'000) << "1"
                                << "sq";
        QTest::newRow("43200 s") << qint64(43'200'000) << "12"
                                 << "sq";
        // Each time is rounded to whole seconds before the difference is taken (now ends in .4).
        QTest::newRow("59.8 s counts as 59") << qint64(59'800) << "59"
                                             << "mq";
        // The time ends in .45 and rounds down, as now does from .4, so the difference is 60. In
        // the row before, the time ends in .6 and rounds up, which leaves 59.
        QTest::newRow("59.95 s counts as 60") << qint64(59'950) << "1"
                                              << "fq";
    }
    void relativeTime() {
        QFETCH(qint64, agoMs);
        QFETCH(QString, number);
        QFETCH(QString, unitKey);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'400);
        HookDoubles doubles;
        doubles.clock = now;
        doubles.install();
        const QDateTime time = now.addMSecs(-agoMs);
        // Without a second argument the helper asks the replaced clock; both forms must agree.
        QCOMPARE(Utils::format(time), number + Utils::txt(unitKey));
        QCOMPARE(Utils::format(time, now), number + Utils::txt(unitKey));
        // The installed hooks point into the local doubles, so they are replaced before it goes
        // out of scope.
        Utils::resetHooks();
    }

    // From 43201 seconds on, the text is month and day, without leading zeros and without the
    // year, even when the time is a year old.
    void relativeTimeOlderGivesMonthAndDay_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("expected");
        const QDateTime march5(QDate(2024, 3, 5), QTime(10, 0));
        QTest::newRow("43201 s") << march5 << qint64(43201) << "3月/5日";
        QTest::newRow("a year") << march5 << qint64(366 * 86400) << "3月/5日";
        QTest::newRow("two digits")
            << QDateTime(QDate(2023, 12, 25), QTime(23, 59)) << qint64(86400) << "12月/25日";
        // The day is that of the time as given, not of the local zone.
        QTest::newRow("own zone") << QDateTime(QDate(2024, 1, 31), QTime(23, 30), QTimeZone::utc())
                                  << qint64(86400) << "1月/31日";
    }
    void relativeTimeOlderGivesMonthAndDay() {
        QFETCH(QDateTime, time);
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, expected);
        QCOMPARE(Utils::format(time, time.addSecs(agoSeconds)), expected);
    }

    // An invalid time gives an empty text instead of a date or a difference.
    void relativeTimeOfInvalidTimeIsEmpty() {
        QCOMPARE(Utils::format(QDateTime(), QDateTime::currentDateTime()), QString());
    }

    // A space follows every full group of four, also at the end: sixteen digits end in a space,
    // while ten digits end in a group of two and do not.
    void subStringFour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("sixteen digits") << "6222021234567890"
                                        << "6222 0212 3456 7890 ";
        QTest::newRow("ten digits") << "1234567890"
                                    << "1234 5678 90";
        QTest::newRow("six digits") << "123456"
                                    << "1234 56";
        QTest::newRow("four digits") << "1234"
                                     << "1234 ";
        QTest::newRow("three") << "123"
                               << "123";
        // Counting goes by visible characters: each of these takes two UTF-16 units, yet the space
        // comes after the fourth.
        QTest::newRow("surrogate pairs")
            << QString::fromUtf8("😀😀😀😀😀") << QString::fromUtf8("😀😀😀😀 😀");
        // The letter and its accent count as one, so the first group is that letter with x, y and
        // z.
        QTest::newRow("combining mark")
            << QString::fromUtf8("e\u0301xyzw") << QString::fromUtf8("e\u0301xyz w");
        // Each flag is two code points but counts once, so two flags and two digits fill the first
        // group.
        QTest::newRow("flag") << QString::fromUtf8("🇨🇳🇨🇳123") << QString::fromUtf8("🇨🇳🇨🇳12 3");
    }
    void subStringFour() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Utils::subStringFour(text), expected);
    }
};

// No widget is created here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestUtilsFormat)
#include "test_utils_format.moc"
