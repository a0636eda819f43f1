/*
 * Builds a QFont on the application's default font, so the family comes from there, and gives font
 * and colour to a widget.
 */
#include "theme/text_style.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

QFont TextStyle::font() const {
    QFont f = QGuiApplication::font();
    // The size is kept at 1 or more, as setPixelSize needs: 0.3 rounds to 0 and becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic(false);
    f.setUnderline(decoration == TextDecoration::Underline);
    f.setOverline(decoration == TextDecoration::Overline);
    f.setStrikeOut(decoration == TextDecoration::LineThrough);
    return f;
}

void TextStyle::applyTo(QWidget* widget) const {
    if (!widget)
        return;
    widget->setFont(font());
    QPalette palette = widget->palette();
    // Labels, edits and buttons draw their text with different palette roles.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}
