#pragma once

#include <QPointer>

class QWidget;

namespace MineSideColumn {

/// `body` with the desktop right-hand column (white, in its ordinary form) on its right. The
/// column is made the first time, into `column`, and placed again when the body is made anew:
/// it holds the contacts the server sent.
QWidget* besideRightColumn(QWidget* body, QPointer<QWidget>& column);

} // namespace MineSideColumn
