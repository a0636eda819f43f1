#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QWidget;

/// A line decoration of a text style; drawn dotted wherever the drawing allows it.
enum class TextDecoration { None, Underline, Overline, LineThrough };

/// How a text looks: size in device-independent pixels (already scaled), colour, weight (100 to
/// 900), line height as a multiple of the size, decoration. Upright; cut text ends in an ellipsis.
struct TextStyle {
    double fontSize = 16;
    QColor color = QColor(0xFF, 0xFF, 0xFF);
    int weight = 400;
    std::optional<double> height;
    TextDecoration decoration = TextDecoration::None;

    /// The font of the style on the program's font family.
    QFont font() const;
    /// Gives a label or any text widget the style's font and text colour.
    void applyTo(QWidget* widget) const;
};
