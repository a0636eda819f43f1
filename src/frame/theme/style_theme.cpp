/*
 * Makes text styles, gradients, style sheet colours and the lengths of the frame. Lengths and font
 * sizes pass through the current scale factor at each call, whereas named styles and gradients are
 * built on first read and then reused from a cached pointer.
 */
#include "theme/style_theme.h"

#include "theme/desktop_extension.h"
#include "util/utils_platform.h"

using DesktopExtension::w;

const TextStyle& StyleTheme::NamedStyle::get() const {
    if (!m_made)
        m_made = new TextStyle(
            font({.size = m_size, .color = QColor::fromRgba(m_color), .weight = m_weight}));
    return *m_made;
}

const QLinearGradient& StyleTheme::NamedGradient::get() const {
    if (!m_made) {
        auto* gradient = new QLinearGradient(0.0, 0.5, 1.0, 0.5);
        gradient->setCoordinateMode(QGradient::ObjectMode);
        gradient->setSpread(QGradient::PadSpread);
        for (std::size_t i = 0; i < m_count; ++i) {
            // Colours are spread evenly: three stand at 0, 0.5 and 1. A single colour stands at 0,
            // which avoids dividing by zero.
            const double at = m_count > 1 ? double(i) / double(m_count - 1) : 0.0;
            gradient->setColorAt(at, QColor::fromRgba(m_colors[i]));
        }
        m_made = gradient;
    }
    return *m_made;
}

QString StyleTheme::css(QRgb color) {
    if (qAlpha(color) == 255)
        return QColor::fromRgba(color).name();
    // Alpha is written from 0 to 255: 0x19999999 becomes rgba(153,153,153,25).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(qAlpha(color));
}

TextStyle StyleTheme::font(const FontArgs& args) {
    TextStyle style;
    style.fontSize = DesktopExtension::sp(args.size);
    style.color = args.color;
    style.weight = args.weight;
    style.height = args.height;
    style.decoration = args.decoration;
    return style;
}

double StyleTheme::contentWidth() {
    if (!Utils::isPC)
        return DesktopExtension::ScreenWidth();
    // At factor 1 and a screen width of 1138 this leaves 702.
    return DesktopExtension::ScreenWidth() - w(90) - w(26) - w(320);
}

double StyleTheme::rightWidth() {
    return w(320);
}

double StyleTheme::margin() {
    return w(13);
}

double StyleTheme::singleMargin() {
    return w(220);
}

double StyleTheme::navHegiht() {
    return w(44);
}

double StyleTheme::topHeight() {
    return w(5);
}

double StyleTheme::botHegiht() {
    return w(55);
}
