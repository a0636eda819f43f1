#pragma once

#include <QString>

class QWidget;

namespace Utils {

/// What a page does when its first load fails: shows `msg` as a toast and, 100 ms after the
/// toast has gone, closes the page of the secondary pane that holds `context`: that page only
/// (not the top page when others were opened above it), and only while it is still open.
void failToastThenClose(QWidget* context, const QString& msg);

/// The delay between the toast's end and the close.
inline constexpr int kFailCloseDelayMs = 100;

} // namespace Utils
