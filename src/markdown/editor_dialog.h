#pragma once

#include <QString>

class AlertOverlay;
class PillButton;
class QLineEdit;
class QWidget;

/// The pop-ups of the two editors (link, video, tag and preview dialogs): a white box centred over
/// the window on a dimmed backdrop, with an optional title and a close mark at the top right.
namespace EditorDialog {

/// Opens `body` in such a box, `width` design units wide. A tap on the backdrop closes the box
/// when `closeOnBackdrop`; the close mark, when there is one, always does. Null when no window
/// hosts the overlays.
AlertOverlay* open(QWidget* body, const QString& objectName, double width,
                   bool closeOnBackdrop = true, const QString& title = {}, bool closeMark = true);

/// An outlined one-line field with its label above it.
QWidget* labelledField(const QString& label, QLineEdit* field);
/// A one-line field with the hint text; `name` is its object name. Its outline is `border`
/// design units wide, and never thinner than that many pixels.
QLineEdit* field(const QString& name, const QString& hint, int maxLength = 32767,
                 double border = 1);
/// The confirm button of the dialogs: the text of "quren" in white on red.
PillButton* confirmButton(const QString& name);

} // namespace EditorDialog
