/*
 * Passes dialog contents to the shared overlay layer and makes the centred, wrapping label used
 * for plain text.
 */
#include "util/dialogs.h"

#include "util/overlay_layer.h"
#include "util/style_theme.h"

#include <QLabel>

namespace Utils {

std::function<void()> showDialog(const std::function<QWidget*()>& contentBuilder,
                                 const DialogOptions& options) {
    // An empty builder gives a null content, which is still handed on.
    QWidget* content = contentBuilder ? contentBuilder() : nullptr;
    return OverlayLayer::instance().showDialog(content, options);
}

QWidget* dialogText(const QString& text) {
    return dialogText(text, StyleTheme::font_black_31_14);
}

QWidget* dialogText(const QString& text, const TextStyle& style) {
    auto* label = new QLabel(text);
    // Keeps QLabel from detecting markup, so "<b>" shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    style.applyTo(label);
    return label;
}

} // namespace Utils
