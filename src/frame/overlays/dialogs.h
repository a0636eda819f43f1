#pragma once

#include "overlays/dialog_overlay.h"
#include "theme/text_style.h"

#include <functional>

class QObject;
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

/// The service client's token-invalid dialog: the "dlsx" text, confirm only; `confirm` runs the
/// confirm steps.
void showTokenInvalidDialog(QObject* context, std::function<void()> confirm);

} // namespace Utils
