#pragma once

#include <QObject>

class QWidget;

/// The program's one rule for taps, kept where the mouse's input arrives (a filter over the
/// whole application): a double click is one tap.
///
/// - The second press of a double click (the toolkit's double-click event) and the release
///   after it reach no widget, except one that uses double clicks of its own (a field, an
///   editor, selectable text, the file dialog's views, a scroll bar) and that also took the
///   first press.
/// - A tap that opens or closes a page, a sheet, a dialog or a window, or that brings other
///   content under the pointer, ends its gesture (`endGesture`): nothing takes the rest of it,
///   neither the release of a press still held once what was pressed has gone from under the
///   pointer, nor a second press at the same place within the double-click interval (with its
///   release), whatever is under the pointer by then.
///
/// Two clicks further apart than the system's double-click interval, or at two places, stay two
/// taps. The tap targets themselves (buttons, tap boxes, list rows and their delegates) need no
/// guard of their own against the second click.
class TapRule : public QObject {
    Q_OBJECT
public:
    /// Puts the rule over the whole application; once (later calls do nothing). The program's
    /// start-up installs it, and so does every test fixture that shows screens.
    static void install();
    static bool isInstalled();

    /// The tap being handled opened or closed a page, a sheet or a dialog, or brought new
    /// content under the pointer: the rest of its gesture reaches nothing. Nothing happens when
    /// the last press is older than the double-click interval (a reply that came later opens
    /// its page for no gesture).
    static void endGesture();

    /// Whether `widget` (or the text widget it is part of) uses double clicks of its own.
    static bool keepsDoubleClicks(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapRule();
};
