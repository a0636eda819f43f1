#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class FocusNode;
class InputTextField;
class NetImageTool;
class QVBoxLayout;
class TapBox;

/// The function a bar hands its host: opens (true) or closes (false) the input and returns
/// whether it was open before; the field gets or loses the focus 100 ms later.
using InputToggle = std::function<bool(bool open)>;

/// The optional parts of an `InputContainer`.
struct InputContainerOptions {
    /// Shown above the divider (an advert strip, say); the bar takes ownership.
    QWidget* adChild = nullptr;
    /// Shown in place of the input row while the bar is closed; the bar takes ownership.
    QWidget* beforeChild = nullptr;
    /// The field's focus, shared with the host; the bar makes its own when none is given.
    FocusNode* focusNode = nullptr;
    /// Receives `inputToggle` once, when the bar starts.
    std::function<void(InputToggle toggle)> onEventComplete;
    /// Runs when the content is tapped where no control takes the tap.
    std::function<void()> onOutEventComplete;
    /// When given, a picture-picker icon replaces the avatar and a tap on it runs this.
    std::function<void()> onSelectPicComplete;
    /// The divider's side inset, in design units.
    double padding = 0;
};

/// A text input bar under a scrolling content: the content above, then the optional advert
/// view, a divider and the input row (the user's avatar or a picture picker, a field of one or
/// two lines and the send icon), or the host's own row while the bar is closed. The bar only
/// collects one text and hands it over; the host decides what sending means.
class InputContainer : public QWidget {
    Q_OBJECT
public:
    using SendAction = std::function<void(const QString& text)>;

    /// Takes ownership of `content`.
    InputContainer(QWidget* content, const QString& hint, SendAction onSend,
                   InputContainerOptions options = {}, QWidget* parent = nullptr);

    /// Opens or closes the input row; the previous value. See `InputToggle`.
    bool inputToggle(bool open);
    /// `inputToggle` as a function that is safe to keep after the bar is gone.
    InputToggle toggle();
    bool isOpen() const { return m_open; }
    /// True while the input row is shown (always without a `beforeChild`).
    bool inputShown() const;

    /// Hands the field's text (unchanged, also when empty) to the send action, then empties the
    /// field. The send icon and Ctrl+Return do this.
    void send();
    /// A host that switches the bar between uses (comment, reply) keeps the typed text.
    void setHint(const QString& hint);
    void setOnSend(SendAction onSend);

    QString text() const;
    InputTextField* field() const { return m_field; }
    FocusNode* focusNode() const { return m_focusNode; }
    QWidget* content() const { return m_content; }
    QWidget* inputRow() const { return m_inputRow; }
    QWidget* beforeRow() const { return m_beforeRow; }
    TapBox* sendButton() const { return m_send; }
    /// The picture picker, or null when the bar shows the avatar.
    TapBox* picker() const { return m_picker; }
    /// The avatar, or null when the bar shows the picker.
    NetImageTool* avatar() const { return m_avatar; }

    /// The delay before the field takes or loses the focus after a toggle.
    static constexpr int kFocusDelayMs = 100;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyOpen();
    void updateAvatar();

    QWidget* m_content;
    SendAction m_onSend;
    InputContainerOptions m_options;
    FocusNode* m_focusNode;
    QWidget* m_inputRow;
    QWidget* m_beforeRow = nullptr;
    InputTextField* m_field;
    TapBox* m_send;
    TapBox* m_picker = nullptr;
    NetImageTool* m_avatar = nullptr;
    bool m_open = false;
    bool m_contentPressed = false;
};
