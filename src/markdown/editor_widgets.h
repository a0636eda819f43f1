#pragma once

#include <QString>

class PillButton;
class RoundedBox;

/// Small parts both editor pages are built of.
namespace EditorWidgets {

/// A red button, `width` x 32 design units, corner radius 3, with the white text of `key`.
PillButton* redButton(const QString& name, const QString& key, double width);
/// A white box 40 units high with a 1-unit border 0xFFBABABA and corner radius 3.
RoundedBox* borderedBox(const QString& name);

} // namespace EditorWidgets
