#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QKeyEvent;

/// A sheet standing on the bottom edge of its host (the window, as a rule): a dimmed backdrop
/// over the whole host and a white panel with rounded top corners, centred. A tap on the
/// backdrop, a tap on the close mark, the back keys (Alt+Left, Back), the mouse's back button and
/// (unless told otherwise) Esc close it.
///
/// While it is open the sheet is modal in its window: those keys and the mouse's back button
/// close the sheet and nothing else, even when the keyboard is elsewhere, and a key pressed on a
/// widget under the sheet goes nowhere. What is opened above it later (a dialog, a toast) keeps
/// its keys. The sheet takes the keyboard when it opens.
///
/// A sheet of a screen derives from it, fills `panel()` and calls `open()`; it closes with
/// `close()` and then deletes itself.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The panel's widest, in design units; 0: the whole width of the host.
        double maxWidth = 520;
        /// The panel's height as a share of the host's; 0: as high as its content asks, at most
        /// `maxHeightShare` of the host.
        double heightShare = 0;
        double maxHeightShare = 1.0;
        /// The radius of the panel's top corners, in design units.
        double radius = 5;
        QColor backdrop = QColor(0, 0, 0, 0x66);
        /// A downward drag on the panel closes the sheet, as a tap outside it does.
        bool dragToClose = false;
        /// Esc closes the sheet, as the back keys do.
        bool escapeCloses = true;
    };

    /// Covers `host` (which must exist) and follows its size; hidden until `open()`.
    BottomSheet(QWidget* host, const Options& options);
    ~BottomSheet() override;

    /// Where the sheet's content goes; give it a layout.
    QWidget* panel() const { return m_panel; }
    /// Makes `mark` the close mark: a tap on it closes the sheet.
    void setCloseMark(QWidget* mark);
    /// The head line of a sheet: `title` centred, `closeMark` (made the close mark) at the right,
    /// and a blank as wide as the mark at the left so that the title stands in the middle.
    QHBoxLayout* titleRow(QWidget* title, QWidget* closeMark);

    /// Places the panel, shows the sheet above everything of its host and gives it the keyboard.
    void open();
    /// Places the panel again, after its content or the host's size changed.
    void place();

    /// The host the sheet covers.
    QWidget* host() const { return parentWidget(); }
    /// True when `key` closes the sheet.
    bool closesOn(const QKeyEvent* key) const;

signals:
    /// Emitted once, when the sheet closes, whatever closed it.
    void closed();

protected:
    /// The panel's height when the options leave it to the content; `width` is the panel's.
    virtual int contentHeight(int width);

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    QWidget* m_panel = nullptr;
    QObject* m_guard = nullptr;
    QWidget* m_closeMark = nullptr;
    double m_dragFrom = -1;
    bool m_closed = false;
};
