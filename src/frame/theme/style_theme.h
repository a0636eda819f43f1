#pragma once

#include "theme/text_style.h"

#include <QColor>
#include <QLinearGradient>
#include <QRgb>
#include <QString>

#include <initializer_list>
#include <optional>

/// Arguments of `StyleTheme::font`; the size in design units.
struct StyleFontArgs {
    int size = 16;
    QColor color = QColor(0xFF, 0xFF, 0xFF);
    int weight = 400;
    std::optional<double> height;
    TextDecoration decoration = TextDecoration::None;
};

/// The program's palette, gradients, text styles and the layout sizes of the desktop frame.
/// Named styles and gradients are made once, at their first read, and kept for the run.
class StyleTheme {
public:
    /// A text style made at its first read; it keeps the size that scaling gave it then.
    class NamedStyle {
    public:
        constexpr NamedStyle(int size, QRgb color, int weight)
            : m_size(size), m_color(color), m_weight(weight) {}
        const TextStyle& get() const;
        /// The same size, colour and weight scaled to the window as it is now: the style a
        /// part made anew at a new scale is drawn in (the named style itself keeps its size).
        TextStyle now() const;
        operator const TextStyle&() const { return get(); }
        const TextStyle* operator->() const { return &get(); }

    private:
        int m_size;
        QRgb m_color;
        int m_weight;
        mutable const TextStyle* m_made = nullptr;
    };

    /// A left-to-right gradient over its object's bounds, made at its first read.
    class NamedGradient {
    public:
        constexpr NamedGradient(std::initializer_list<QRgb> colors) : m_count(colors.size()) {
            int i = 0;
            for (QRgb c : colors)
                m_colors[i++] = c;
        }
        const QLinearGradient& get() const;
        operator const QLinearGradient&() const { return get(); }

    private:
        QRgb m_colors[3] = {};
        std::size_t m_count;
        mutable const QLinearGradient* m_made = nullptr;
    };

    using FontArgs = StyleFontArgs;

    /// A new text style scaled to the window as it is now.
    static TextStyle font(const FontArgs& args = {});

    // The palette. A colour is named by its hue and its red channel (and its green channel where
    // two of one hue share the red one).
    static constexpr QRgb whiteColor = 0xFFFFFFFF;
    static constexpr QRgb bgColor = 0xFFFFFFFF;
    static constexpr QRgb navColor = 0xFFFFFFFF;
    static constexpr QRgb amber255Color = 0xFFFFB400;
    static constexpr QRgb black31Color = 0xFF1F1F1F;
    static constexpr QRgb black34Color = 0xFF222222;
    static constexpr QRgb black51Color = 0xFF333333;
    static constexpr QRgb blue25Color = 0xFF1967D2;
    static constexpr QRgb blue230Color = 0xFFE6EFFF;
    static constexpr QRgb brown70Color = 0xFF463516;
    static constexpr QRgb brown100Color = 0xFF645D37;
    static constexpr QRgb brown102Color = 0xFF664816;
    static constexpr QRgb cream252Color = 0xFFFCEFDB;
    static constexpr QRgb cream255Color = 0xFFFFF2DF;
    static constexpr QRgb gray77Color = 0xFF4D4D4D;
    static constexpr QRgb gray102Color = 0xFF666666;
    static constexpr QRgb gray153Color = 0xFF999999;
    static constexpr QRgb gray186Color = 0xFFBABABA;
    static constexpr QRgb gray195Color = 0xFFC3C3C3;
    static constexpr QRgb gray198Color = 0xFFC6C6C6;
    static constexpr QRgb gray204Color = 0xFFCCCCCC;
    static constexpr QRgb gray209Color = 0xFFD1D1D1;
    static constexpr QRgb gray224Color = 0xFFE0E0E0;
    static constexpr QRgb gray230Color = 0xFFE6E6E6;
    static constexpr QRgb gray235Color = 0xFFEBEBEB;
    static constexpr QRgb gray238Color = 0xFFEEEEEE;
    static constexpr QRgb gray241Color = 0xFFF1F1F1;
    static constexpr QRgb gray242Color = 0xFFF2F2F2;
    static constexpr QRgb gray244Color = 0xFFF4F4F4;
    static constexpr QRgb gray245Color = 0xFFF5F5F5;
    static constexpr QRgb gray246Color = 0xFFF6F6F6;
    static constexpr QRgb gray247Color = 0xFFF7F8F9;
    static constexpr QRgb gray249Color = 0xFFF9F9F9;
    static constexpr QRgb gray251Color = 0xFFFBFAFA;
    static constexpr QRgb green45Color = 0xFF2DB55D;
    static constexpr QRgb green46Color = 0xFF2EB85C;
    static constexpr QRgb green76Color = 0xFF4CAF50;
    static constexpr QRgb orange218Color = 0xFFDA6E16;
    static constexpr QRgb orange255Color = 0xFFFF4500;
    static constexpr QRgb orange255_132Color = 0xFFFF843A;
    static constexpr QRgb cream255_243Color = 0xFFFFF3E6;
    static constexpr QRgb pink254Color = 0xFFFEF1F2;
    static constexpr QRgb pink255_138Color = 0xFFFF8A8F;
    static constexpr QRgb pink255_225Color = 0xFFFFE1E2;
    static constexpr QRgb pink255_230Color = 0xFFFFE6EA;
    static constexpr QRgb red246Color = 0xFFF64A52;
    static constexpr QRgb red251Color = 0xFFFBE7E6;
    static constexpr QRgb red252Color = 0xFFFCF4E6;
    static constexpr QRgb red255Color = 0xFFFFE6E6;
    static constexpr QRgb sand246Color = 0xFFF6DCB5;
    static constexpr QRgb yellow206Color = 0xFFCEAE66;
    static constexpr QRgb yellow250Color = 0xFFFAF6ED;
    /// A hairline on white: grey 153 at a tenth.
    static constexpr QRgb line153Color = 0x19999999;
    /// Nothing at all: a bar without its bottom line.
    static constexpr QRgb clearColor = 0x00000000;
    /// Black veils, by their alpha: backdrops of pop-ups, shadows, shades over pictures.
    static constexpr QRgb shade18Color = 0x12000000;
    static constexpr QRgb shade31Color = 0x1F000000;
    static constexpr QRgb shade51Color = 0x33000000;
    static constexpr QRgb shade97Color = 0x61000000;
    static constexpr QRgb shade100Color = 0x64000000;
    static constexpr QRgb shade102Color = 0x66000000;
    static constexpr QRgb shade128Color = 0x80000000;
    static constexpr QRgb shade153Color = 0x99000000;
    static constexpr QRgb shade179Color = 0xB3000000;
    /// White veils, by their alpha.
    static constexpr QRgb veil51Color = 0x33FFFFFF;
    static constexpr QRgb veil153Color = 0x99FFFFFF;

    static inline const NamedGradient gradRed{0xFFFF843A, 0xFFFF002D, 0xFFF50077};
    static inline const NamedGradient gradYellow{0xFFE8D7B3, 0xFFD3B771};
    static inline const NamedGradient gradBlue{0xFFAFD8FF, 0xFF8A89FF};
    static inline const NamedGradient gradOrange{0xFFFFBB6A, 0xFFFF680E};
    static inline const NamedGradient gradGray{0xFFD9D9D9, gray186Color};
    /// The grounds of the ranking's rows: the first three, and the rest.
    static inline const NamedGradient gradRankFirst{pink255_230Color, gray251Color};
    static inline const NamedGradient gradRankSecond{cream255Color, gray251Color};
    static inline const NamedGradient gradRankThird{blue230Color, gray251Color};
    static inline const NamedGradient gradRankRest{gray249Color, gray249Color};

    /// `color` as a style sheet writes it: "#RRGGBB", or "rgba(r,g,b,a)" when it is not opaque.
    static QString css(QRgb color);
    /// `gradient` as a style sheet's left-to-right "qlineargradient(...)".
    static QString css(const NamedGradient& gradient);

    static inline const NamedStyle font_black_31_10{10, black31Color, 400};
    static inline const NamedStyle font_black_31_10_medium{10, black31Color, 600};
    static inline const NamedStyle font_black_31_11{11, black31Color, 400};
    static inline const NamedStyle font_black_31_12{12, black31Color, 400};
    static inline const NamedStyle font_black_31_12_medium{12, black31Color, 500};
    static inline const NamedStyle font_black_31_12_bold{12, black31Color, 700};
    static inline const NamedStyle font_black_31_13{13, black31Color, 400};
    static inline const NamedStyle font_black_31_13_semi{13, black31Color, 600};
    static inline const NamedStyle font_black_31_14{14, black31Color, 400};
    static inline const NamedStyle font_black_31_14_medium{14, black31Color, 500};
    static inline const NamedStyle font_black_31_14_bold{14, black31Color, 700};
    static inline const NamedStyle font_black_31_15{15, black31Color, 400};
    static inline const NamedStyle font_black_31_15_medium{15, black31Color, 500};
    static inline const NamedStyle font_black_31_15_bold{15, black31Color, 700};
    static inline const NamedStyle font_black_31_16{16, black31Color, 400};
    static inline const NamedStyle font_black_31_16_semi{16, black31Color, 600};
    static inline const NamedStyle font_black_31_16_bold{16, black31Color, 700};
    static inline const NamedStyle font_black_31_17{17, black31Color, 400};
    static inline const NamedStyle font_black_31_18{18, black31Color, 400};
    static inline const NamedStyle font_black_31_18_semi{18, black31Color, 600};
    static inline const NamedStyle font_black_31_20{20, black31Color, 400};
    static inline const NamedStyle font_black_31_20_semi{20, black31Color, 600};
    static inline const NamedStyle font_black_31_24{24, black31Color, 400};
    static inline const NamedStyle font_black_34_16{16, black34Color, 400};
    static inline const NamedStyle font_blue_30_12{12, blue25Color, 400};
    static inline const NamedStyle font_blue_30_13{12, blue25Color, 400};
    static inline const NamedStyle font_blue_30_14{14, blue25Color, 400};
    static inline const NamedStyle font_blue_30_15{15, blue25Color, 400};
    static inline const NamedStyle font_blue_30_15_medium{15, blue25Color, 600};
    static inline const NamedStyle font_blue_30_17{17, blue25Color, 400};
    static inline const NamedStyle font_brown_70_12{12, brown70Color, 400};
    static inline const NamedStyle font_brown_70_16_bold{16, brown70Color, 700};
    static inline const NamedStyle font_brown_102_14_bold{14, brown102Color, 700};
    static inline const NamedStyle font_gray_77_12{12, gray77Color, 400};
    static inline const NamedStyle font_gray_102_10{10, gray102Color, 400};
    static inline const NamedStyle font_gray_102_11{11, gray102Color, 400};
    static inline const NamedStyle font_gray_102_12{12, gray102Color, 400};
    static inline const NamedStyle font_gray_102_13{13, gray102Color, 400};
    static inline const NamedStyle font_gray_102_14{14, gray102Color, 400};
    static inline const NamedStyle font_gray_102_15{15, gray102Color, 400};
    static inline const NamedStyle font_gray_153_10{10, gray153Color, 400};
    static inline const NamedStyle font_gray_153_11{11, gray153Color, 400};
    static inline const NamedStyle font_gray_153_12{12, gray153Color, 400};
    static inline const NamedStyle font_gray_153_13{13, gray153Color, 400};
    static inline const NamedStyle font_gray_153_14{14, gray153Color, 400};
    static inline const NamedStyle font_gray_153_15{15, gray153Color, 400};
    static inline const NamedStyle font_gray_204_16{16, gray204Color, 400};
    static inline const NamedStyle font_red_246_10_medium{10, red246Color, 600};
    static inline const NamedStyle font_red_246_11{11, red246Color, 400};
    static inline const NamedStyle font_red_246_12{12, red246Color, 400};
    static inline const NamedStyle font_red_246_12_medium{12, red246Color, 500};
    static inline const NamedStyle font_red_246_13{13, red246Color, 400};
    static inline const NamedStyle font_red_246_14{14, red246Color, 400};
    static inline const NamedStyle font_red_246_14_medium{14, red246Color, 600};
    static inline const NamedStyle font_red_246_15_bold{15, red246Color, 700};
    static inline const NamedStyle font_red_246_18{18, red246Color, 400};
    static inline const NamedStyle font_red_246_25{25, red246Color, 400};
    static inline const NamedStyle font_white_255_9{9, whiteColor, 400};
    static inline const NamedStyle font_white_255_10{10, whiteColor, 400};
    static inline const NamedStyle font_white_255_11{11, whiteColor, 400};
    static inline const NamedStyle font_white_255_12{12, whiteColor, 400};
    static inline const NamedStyle font_white_255_12_medium{12, whiteColor, 600};
    static inline const NamedStyle font_white_255_14{14, whiteColor, 400};
    static inline const NamedStyle font_white_255_14_medium{14, whiteColor, 600};
    static inline const NamedStyle font_white_255_16{16, whiteColor, 400};
    static inline const NamedStyle font_yellow_255_15_bold{15, yellow206Color, 700};
    static inline const NamedStyle nav_title_font{18, black31Color, 400};

    /// The middle column between the navigation column and the right-hand column, less margins.
    static double contentWidth();
    /// The desktop right-hand column.
    static double rightWidth();
    /// The standard side margin.
    static double margin();
    /// The wide side margin of single-column forms.
    static double singleMargin();
    /// The height of a page header bar.
    static double navHegiht();
    /// The space above a tab's own content.
    static double topHeight();
    /// The height of the phone tab bar.
    static double botHegiht();
    /// The inset under the phone tab bar.
    static double bottom() { return 0.0; }
};
