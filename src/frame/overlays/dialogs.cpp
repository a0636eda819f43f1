/*
 * Builds the content first and hands it, with the options, to the shared overlay layer, which
 * returns the function that closes the dialog.
 */
#include "overlays/dialogs.h"

#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/style_theme.h"

#include <QLabel>

namespace Utils {

std::function<void()> showDialog(const std::function<QWidget*()>& contentBuilder,
                                 const DialogOptions& options) {
    QWidget* content = contentBuilder ? contentBuilder() : nullptr;
    return OverlayLayer::instance().showDialog(content, options);
}

QWidget* dialogText(const QString& text) {
    return dialogText(text, StyleTheme::font_black_31_14);
}

QWidget* dialogText(const QString& text, const TextStyle& style) {
    auto* label = new QLabel(text);
    // Characters such as < are shown as they are, not read as markup.
    label->setTextFormat(Qt::PlainText);
    // Wrapping makes the label's height depend on the width its layout gives it.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    style.applyTo(label);
    return label;
}

void showTokenInvalidDialog(QObject*, std::function<void()> confirm) {
    showDialog([] { return dialogText(txt(QStringLiteral("dlsx")), StyleTheme::font_gray_153_13); },
               {.confirm = std::move(confirm)});
}

} // namespace Utils
