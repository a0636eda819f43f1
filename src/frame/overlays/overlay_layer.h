#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DialogOverlay;
struct DialogOptions;
class LoadingOverlay;
class ToastBox;

/// The layer above every screen of the window: toasts, busy overlays and dialogs. Each toast shows
/// at once and keeps its own time, those standing together one above the other; busy overlays
/// form one group that is closed at once; dialogs stand until one of their pills is used or they
/// are closed.
class OverlayLayer : public QObject {
    Q_OBJECT
public:
    using CloseFn = std::function<void()>;

    /// The one layer of the program.
    static OverlayLayer& instance();

    /// Puts the layer over `host` (the program's window). Overlays already open stay on the old
    /// host.
    void install(QWidget* host);
    QWidget* host() const { return m_host; }

    /// Shows a toast of `seconds` at once; `onClose` runs when it has gone. Toasts shown before
    /// stay until their own time is up. Without a host the toast only keeps its time.
    void showToast(const QString& text, int seconds, std::function<void()> onClose = {});
    /// The newest toast on screen, if any.
    ToastBox* currentToast() const;
    /// The toasts on screen, oldest (topmost) first.
    QList<ToastBox*> toasts() const;
    /// Toasts not yet gone, those without a host included.
    int toastCount() const { return int(m_toasts.size()); }

    /// Shows a busy overlay with `content` on `backdrop`; the result closes this one overlay.
    CloseFn showLoading(QWidget* content, const QColor& backdrop);
    int loadingCount() const;
    /// Closes every busy overlay; toasts and dialogs stay.
    void closeAllLoading();

    /// Opens a confirm dialog; the result closes it without running its confirm action.
    CloseFn showDialog(QWidget* content, const DialogOptions& options);
    int dialogCount() const;
    /// The dialog on top, if any.
    DialogOverlay* topDialog() const;

    /// Closes every toast, busy overlay and dialog. The close actions of the toasts still run.
    void closeAll();

    /// True while a busy overlay or a dialog blocks the window.
    bool hasModal() const { return loadingCount() > 0 || dialogCount() > 0; }

    /// Gives the keyboard back, when `overlay` is hidden or goes, to the widget that had it as
    /// the overlay opened, unless it has moved on to something opened above since. Every
    /// pop-up that takes the keyboard (busy overlays, dialogs, the window's other pop-ups,
    /// sheets) calls it as it opens, before it takes the keyboard; calling it again for an
    /// overlay already held changes nothing.
    void holdFocus(QWidget* overlay);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayLayer();

    struct LiveToast {
        QPointer<ToastBox> box;
        std::function<void()> onClose;
    };

    void endToast(const std::shared_ptr<LiveToast>& toast);
    void stackToasts();
    void restack();
    void modalOpened(QWidget* overlay);
    void modalClosed();
    void prune();
    void giveFocusBack(QWidget* overlay);
    void forgetHold(QObject* overlay);

    /// A pop-up and the widget that had the keyboard when it opened.
    struct FocusHold {
        QPointer<QWidget> overlay;
        QPointer<QWidget> before;
    };

    QPointer<QWidget> m_host;
    std::vector<std::shared_ptr<LiveToast>> m_toasts;
    QList<QPointer<LoadingOverlay>> m_loading;
    QList<QPointer<DialogOverlay>> m_dialogs;
    /// Oldest first.
    std::vector<FocusHold> m_holds;
    bool m_restackQueued = false;
};
