#pragma once

#include "theme/style_theme.h"
#include "theme/text_style.h"

#include <QRgb>
#include <QString>

class QAbstractScrollArea;
class QLabel;
class QLayout;
class QScrollBar;
class QWidget;

// The small pieces every screen builds its parts from, kept once here instead of a copy per
// screen.
namespace Utils {

/// A label showing `text` as plain text (never read as rich text: server text goes here) in
/// `style`, on one line unless the caller turns word wrap on.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
/// A plain-text label in a named style at the window's scale as it is now, so that a label made
/// anew at a new scale is drawn at that scale.
QLabel* plainLabel(const QString& text, const StyleTheme::NamedStyle& style,
                   QWidget* parent = nullptr);
/// A plain-text label in a named style that follows the window's scale by itself, for a label
/// that is made once and kept rather than built again (the view at the right end of a bar).
QLabel* scaledLabel(const QString& text, const StyleTheme::NamedStyle& style,
                    QWidget* parent = nullptr);

/// A text style scaled to the window as it is now: `size` in design units, `color` as ARGB.
TextStyle styleOf(int size, QRgb color, int weight = 400,
                  TextDecoration decoration = TextDecoration::None);

/// Gives `bar` the lists' thin vertical scroll bar: a rounded grey handle on no track and no
/// arrow buttons, at the window's scale as it is now.
void thinScrollBar(QScrollBar* bar);
/// Gives a scrolling area the lists' thin vertical bar, shown only while its content is taller
/// than the area.
void thinScrollBars(QAbstractScrollArea* area);

/// Empties `layout`, nested layouts too. Each widget is hidden and taken out of its parent at
/// once, and deleted on the next turn of the event loop: the widget may be the one whose tap is
/// being handled. The layout itself stays.
void clearLayout(QLayout* layout);
/// Empties the layout of `holder` as `clearLayout` does and deletes it, so that the holder takes
/// a new one.
void clearBox(QWidget* holder);

} // namespace Utils
