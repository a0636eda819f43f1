#pragma once

#include "util/text_style.h"
#include "views/dialog_overlay.h"

#include <functional>

class QWidget;

namespace Utils {

/// Opens the confirm dialog titled by the reminder text, with the view `contentBuilder` makes
/// under the title. The result closes the dialog without running `confirm`.
std::function<void()> showDialog(const std::function<QWidget*()>& contentBuilder,
                                 const DialogOptions& options = {});

/// A dialog content of plain text, as most dialogs show.
QWidget* dialogText(const QString& text);
/// As `dialogText`, in a text style of its own.
QWidget* dialogText(const QString& text, const TextStyle& style);

} // namespace Utils
