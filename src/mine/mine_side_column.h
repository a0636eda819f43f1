#pragma once

class QWidget;

namespace MineSideColumn {

/// `body` with the desktop right-hand column (white, in its ordinary form) on its right.
QWidget* besideRightColumn(QWidget* body);

} // namespace MineSideColumn
