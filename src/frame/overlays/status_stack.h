#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QStackedLayout;

/// The four states of a screen, or of one part of it: the loading spinner, the network error
/// whose tap retries, the empty-list picture, and the content. The three placeholders are the
/// standard ones (`LoadStatus`, which follow the scaler), each made when it is first shown; the
/// content is the screen's own view.
///
/// The stack lays out its host: the content and the placeholders are the host's own children,
/// one shown at a time over all of it. A screen says which state it is in (`setStatus`) from its
/// own data; nothing here decides it. Every template page has one standing in for its body
/// (`BaseWidgetState::statusStack`); a part of a screen that loads by itself (a tab page, a
/// column) holds one over a widget of its own.
class StatusStack : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Error, Empty, Content };

    struct Options {
        /// The placeholders' texts, where the standard ones do not fit (unset: the standard).
        std::optional<QString> loadingText;
        std::optional<QString> errorText;
        std::optional<QString> emptyText;
        /// False: the loading state shows an empty box, for a screen that shows nothing at all
        /// while it loads.
        bool loadingSpinner = true;
    };
    /// Makes a view in place of a standard placeholder.
    using ViewFactory = std::function<QWidget*()>;

    /// `host` has no layout yet; the stack is its child.
    explicit StatusStack(QWidget* host);
    StatusStack(QWidget* host, Options options);

    QWidget* host() const { return m_host; }

    /// The content; the stack owns it. Another content replaces the one before, which is hidden
    /// and deleted once the event being handled is over (it may be the one whose tap got here).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    /// What a tap on the network-error view does (nothing until set). From the tap until the
    /// screen next says its status (`setStatus`, once the retry's load has answered), further
    /// taps on the view do nothing: one load at a time.
    void setRetry(std::function<void()> retry);
    /// Whether a retry's load is on its way (tapped, and no status said since).
    bool retrying() const { return m_retrying; }
    /// A view of the screen's own in place of the standard placeholder of `status` (not
    /// `Content`), made when it is first shown; null goes back to the standard one.
    void setFactory(Status status, ViewFactory factory);

    void setStatus(Status status);
    Status status() const { return m_status; }
    /// The view shown now: the content or a placeholder.
    QWidget* current() const;
    /// `current` and the position of `status` in `Status`, by the names of Qt's own stacks.
    QWidget* currentWidget() const { return current(); }
    int currentIndex() const { return int(m_status); }
    /// The placeholder of `status` (the content for `Content`), made now when it is not yet.
    QWidget* view(Status status);

signals:
    void statusChanged(StatusStack::Status status);

private:
    QWidget* make(Status status);
    void retryTapped();

    QWidget* m_host;
    Options m_options;
    std::function<void()> m_retry;
    std::array<ViewFactory, 3> m_factories;
    std::array<QPointer<QWidget>, 3> m_views;
    QPointer<QWidget> m_content;
    QStackedLayout* m_stack = nullptr;
    Status m_status = Status::Content;
    bool m_retrying = false;
    bool m_inRetry = false;
};
