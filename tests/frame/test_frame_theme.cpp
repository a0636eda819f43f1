/*
 * Checks that lengths, text styles and gradients come out right at the design size and in a window
 * 1.5 times as large. The sizes live in one shared ScreenScaler, which w(), sp() and the
 * StyleTheme getters draw on, so a test sets the scaler and then reads the getters. init() puts
 * the scaler back to a factor of 1 before each test. Named styles keep the size of their first
 * read for the whole run, so the tests here read them first at the design size.
 */
#include "shell/vexa_page.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using DesktopExtension::sp;
using DesktopExtension::w;

class TestFrameTheme : public QObject {
    Q_OBJECT

private slots:
    void init();
    void designSizeIsIdentity();
    void widerWindowScales();
    void namedStyleKeepsItsFirstSize();
    void layoutGetters();
    void namedStyles_data();
    void namedStyles();
    void fontDefaults();
    void gradients();
    void rootPageFeedsTheScaler();
};

// Qt Test runs this before each test function and before each data row. The scaler outlives a
// test, so without this reset a test that grew the window would leave its factor to the next one.
void TestFrameTheme::init() {
    ScreenScaler::instance().setDesignSize({1138, 761});
    ScreenScaler::instance().setScreenSize({1138, 761});
}

void TestFrameTheme::designSizeIsIdentity() {
    QCOMPARE(w(13), 13.0);
    QCOMPARE(sp(14), 14.0);
    QCOMPARE(DesktopExtension::ScreenWidth(), 1138.0);
    QCOMPARE(DesktopExtension::ScreenHeight(), 761.0);
}

void TestFrameTheme::widerWindowScales() {
    // The spy counts only from its creation, so it has to exist before the size changes.
    QSignalSpy changed(&ScreenScaler::instance(), &ScreenScaler::changed);
    // 1707 / 1138 and 1141.5 / 761 are both 1.5, so 13 becomes 19.5 and 14 becomes 21 whichever
    // side the factor is taken from.
    ScreenScaler::instance().setScreenSize({1707, 1141.5});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w(13), 19.5);
    QCOMPARE(StyleTheme::font({.size = 14}).fontSize, 21.0);
    QCOMPARE(StyleTheme::font({.size = 14}).font().pixelSize(), 21);
    // The same size again notifies nobody.
    ScreenScaler::instance().setScreenSize({1707, 1141.5});
    QCOMPARE(changed.count(), 1);
}

void TestFrameTheme::namedStyleKeepsItsFirstSize() {
    // First read at the design size...
    QCOMPARE(StyleTheme::font_black_31_14->fontSize, 14.0);
    // Growing the window after the first read is what tells a kept size from one worked out at
    // each read: the latter would now give 21.
    ScreenScaler::instance().setScreenSize({1707, 1141.5});
    // ...kept after the window grew, while new styles follow the window.
    QCOMPARE(StyleTheme::font_black_31_14->fontSize, 14.0);
    QCOMPARE(StyleTheme::font({.size = 14, .color = QColor::fromRgba(StyleTheme::black31Color)})
                 .fontSize,
             21.0);
}

void TestFrameTheme::layoutGetters() {
    // The content takes what the fixed parts leave of the window: 1138 - 436 = 702.
    QCOMPARE(StyleTheme::contentWidth(), 702.0);
    QCOMPARE(StyleTheme::rightWidth(), 320.0);
    QCOMPARE(StyleTheme::margin(), 13.0);
    QCOMPARE(StyleTheme::singleMargin(), 220.0);
    QCOMPARE(StyleTheme::navHegiht(), 44.0);
    QCOMPARE(StyleTheme::topHeight(), 5.0);
    QCOMPARE(StyleTheme::botHegiht(), 55.0);
    QCOMPARE(StyleTheme::bottom(), 0.0);
    ScreenScaler::instance().setScreenSize({1707, 1141.5});
    // The fixed part grows with the factor too: 436 * 1.5 = 654, which leaves 1707 - 654 = 1053.
    QCOMPARE(StyleTheme::contentWidth(), 1707.0 - 436.0 * 1.5);
    QCOMPARE(StyleTheme::bottom(), 0.0);
}

// The column "which" is an index into the array in namedStyles(), so rows and array entries must
// keep the same order. A new style needs a row here and an entry at the same position there.
void TestFrameTheme::namedStyles_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("size");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<int>("weight");
    QTest::newRow("blue 13 is size 12") << 0 << 12.0 << StyleTheme::blue25Color << 400;
    QTest::newRow("blue 12") << 1 << 12.0 << StyleTheme::blue25Color << 400;
    // The expected colour's red channel, 0xCE, is 206, although the style's name has 255.
    QTest::newRow("yellow is 206") << 2 << 15.0 << QRgb(0xFFCEAE66) << 700;
    QTest::newRow("black 12 medium") << 3 << 12.0 << StyleTheme::black31Color << 500;
    QTest::newRow("black 14 medium") << 4 << 14.0 << StyleTheme::black31Color << 500;
    QTest::newRow("black 15 medium") << 5 << 15.0 << StyleTheme::black31Color << 500;
    QTest::newRow("red 12 medium") << 6 << 12.0 << StyleTheme::red246Color << 500;
    // The word "medium" does not fix a weight: the rows above with that word expect 500, while
    // this one and the five after it expect 600.
    QTest::newRow("black 10 medium") << 7 << 10.0 << StyleTheme::black31Color << 600;
    QTest::newRow("blue 15 medium") << 8 << 15.0 << StyleTheme::blue25Color << 600;
    QTest::newRow("red 10 medium") << 9 << 10.0 << StyleTheme::red246Color << 600;
    QTest::newRow("red 14 medium") << 10 << 14.0 << StyleTheme::red246Color << 600;
    QTest::newRow("white 12 medium") << 11 << 12.0 << QRgb(0xFFFFFFFF) << 600;
    QTest::newRow("white 14 medium") << 12 << 14.0 << QRgb(0xFFFFFFFF) << 600;
    QTest::newRow("nav title") << 13 << 18.0 << StyleTheme::black31Color << 400;
    QTest::newRow("black 16 semi") << 14 << 16.0 << StyleTheme::black31Color << 600;
    QTest::newRow("brown 16 bold") << 15 << 16.0 << QRgb(0xFF463516) << 700;
    QTest::newRow("gray 204") << 16 << 16.0 << QRgb(0xFFCCCCCC) << 400;
    QTest::newRow("white 9") << 17 << 9.0 << QRgb(0xFFFFFFFF) << 400;
}

void TestFrameTheme::namedStyles() {
    QFETCH(int, which);
    QFETCH(double, size);
    QFETCH(QRgb, color);
    QFETCH(int, weight);
    // The array holds addresses, so building it reads no style. Only the row's own style is read,
    // through get() below.
    const StyleTheme::NamedStyle* styles[] = {
        &StyleTheme::font_blue_30_13,          &StyleTheme::font_blue_30_12,
        &StyleTheme::font_yellow_255_15_bold,  &StyleTheme::font_black_31_12_medium,
        &StyleTheme::font_black_31_14_medium,  &StyleTheme::font_black_31_15_medium,
        &StyleTheme::font_red_246_12_medium,   &StyleTheme::font_black_31_10_medium,
        &StyleTheme::font_blue_30_15_medium,   &StyleTheme::font_red_246_10_medium,
        &StyleTheme::font_red_246_14_medium,   &StyleTheme::font_white_255_12_medium,
        &StyleTheme::font_white_255_14_medium, &StyleTheme::nav_title_font,
        &StyleTheme::font_black_31_16_semi,    &StyleTheme::font_brown_70_16_bold,
        &StyleTheme::font_gray_204_16,         &StyleTheme::font_white_255_9,
    };
    // If this is the style's first read, its size is fixed here, at the factor of 1 that init()
    // has just set. A first read in a larger window would fail the size check.
    const TextStyle& style = styles[which]->get();
    QCOMPARE(style.fontSize, size);
    QCOMPARE(style.color, QColor::fromRgba(color));
    QCOMPARE(style.weight, weight);
    // The number is cast straight to QFont's own scale, where 400 is Normal and 700 is Bold.
    QCOMPARE(style.font().weight(), QFont::Weight(weight));
    QVERIFY(!style.font().italic());
}

void TestFrameTheme::fontDefaults() {
    const TextStyle style = StyleTheme::font();
    QCOMPARE(style.fontSize, 16.0);
    QCOMPARE(style.color, QColor(Qt::white));
    QCOMPARE(style.weight, 400);
    QVERIFY(!style.height);
    QCOMPARE(style.decoration, TextDecoration::None);
    const TextStyle underlined = StyleTheme::font({.decoration = TextDecoration::Underline});
    QVERIFY(underlined.font().underline());
}

void TestFrameTheme::gradients() {
    const QLinearGradient& red = StyleTheme::gradRed;
    // In object mode the coordinates are fractions of the filled shape, so (0, 0.5) to (1, 0.5)
    // runs from its left edge to its right edge at any size.
    QCOMPARE(red.coordinateMode(), QGradient::ObjectMode);
    QCOMPARE(red.start(), QPointF(0, 0.5));
    QCOMPARE(red.finalStop(), QPointF(1, 0.5));
    QCOMPARE(red.spread(), QGradient::PadSpread);
    const QGradientStops stops = red.stops();
    QCOMPARE(stops.size(), 3);
    QCOMPARE(stops.at(0), QGradientStop(0.0, QColor::fromRgba(0xFFFF843A)));
    QCOMPARE(stops.at(1), QGradientStop(0.5, QColor::fromRgba(0xFFFF002D)));
    QCOMPARE(stops.at(2), QGradientStop(1.0, QColor::fromRgba(0xFFF50077)));
    const QLinearGradient& blue = StyleTheme::gradBlue;
    QCOMPARE(blue.stops().size(), 2);
    QCOMPARE(blue.stops().at(1), QGradientStop(1.0, QColor::fromRgba(0xFF8A89FF)));
    // What a box filled with the yellow one shows: its first colour at the left edge, its last
    // at the right, whatever the box's size.
    QImage box(200, 20, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    box.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the pixels are read.
    QPainter(&box).fillRect(box.rect(), QBrush(StyleTheme::gradYellow.get()));
    // The centre of pixel 0 lies 0.5 / 200 = 0.0025 along the gradient, too little to change the
    // 8-bit colour. The two checks use different rows because the colour must depend on x alone.
    QCOMPARE(box.pixelColor(0, 10), QColor::fromRgba(0xFFE8D7B3));
    QCOMPARE(box.pixelColor(199, 19), QColor::fromRgba(0xFFD3B771));
}

void TestFrameTheme::rootPageFeedsTheScaler() {
    // Deliberately unlike the window's size, so the checks below can pass only if the page has set
    // the design size itself.
    ScreenScaler::instance().setDesignSize({375, 667});
    VEXAPage root;
    root.resize(1138, 761);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // The design size is the window's own size in device-independent pixels, at any
    // device-pixel ratio.
    QCOMPARE(root.devicePixelRatioF(),
             qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0);
    QCOMPARE(ScreenScaler::instance().designSize(), QSizeF(1138, 761));
    QCOMPARE(w(13), 13.0);
    QVERIFY(root.view());
    // The rebuild 200 ms after the page was made reads the design size again.
    QTRY_COMPARE(root.builds(), 2);
    QCOMPARE(ScreenScaler::instance().designSize(), QSizeF(1138, 761));
    // Later the window's size scales the design units.
    root.resize(1707, 1141);
    QTRY_COMPARE(DesktopExtension::ScreenWidth(), 1707.0);
    // The factor is the width ratio: 1707 / 1138 = 1.5 gives 19.5, while the height ratio 1141 /
    // 761 would give about 19.49.
    QCOMPARE(w(13), 19.5);
    QCOMPARE(ScreenScaler::instance().designSize(), QSizeF(1138, 761));
}

QTEST_MAIN(TestFrameTheme)
#include "test_frame_theme.moc"
