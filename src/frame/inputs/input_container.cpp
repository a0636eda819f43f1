/*
 * Stacks a content widget, an optional strip, a divider and an input row, and hands the typed text
 * to a callback. The flag m_open decides through applyOpen() whether the input row or the host's
 * replacement row is visible, and a delayed timer moves the focus to match. Host and bar share the
 * focus node, while the toggle closure guards itself against a bar that has been destroyed.
 * Presses on bare content end the input.
 */
#include "inputs/input_container.h"

#include "images/netimage_tool.h"
#include "inputs/focus_node.h"
#include "inputs/input_text_field.h"
#include "overlays/local_png.h"
#include "store/base_store.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"
#include "widgets/divider_line.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kDividerColor = 0xFFC9CAD0;

TapBox* iconButton(const QString& name, double width, double height, std::function<void()> tap) {
    auto* button = new TapBox(std::move(tap));
    button->setFixedSize(wi(width), wi(height));
    auto* icon = new LocalPNG(name, w(width), w(height), BoxFit::Contain, button);
    // The icon fills the whole button, so without this it would be the widget under the mouse
    // instead of the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

// The initialisers rely on member order: m_options must be filled before m_focusNode reads it. A
// node made here is a child of the bar, while a node from the host keeps its own parent.
InputContainer::InputContainer(QWidget* content, const QString& hint, SendAction onSend,
                               InputContainerOptions options, QWidget* parent)
    : QWidget(parent), m_content(content), m_onSend(std::move(onSend)),
      m_options(std::move(options)),
      m_focusNode(m_options.focusNode ? m_options.focusNode : new FocusNode(this)),
      m_inputRow(new RoundedBox(Qt::white, {}, this)),
      m_field(new InputTextField(2, StyleTheme::black31Color, StyleTheme::gray102Color)),
      m_send(iconButton(QStringLiteral("ov_mine_send"), 23, 22, [this] { send(); })) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (content) {
        content->setParent(this);
        column->addWidget(content, 1);
    } else {
        // Without content the stretch takes the free height and keeps the input row at the bottom.
        column->addStretch(1);
    }
    if (m_options.adChild)
        column->addWidget(m_options.adChild);
    column->addWidget(
        new DividerLine(QColor::fromRgba(kDividerColor), w(0.5), w(m_options.padding), this));

    auto* row = new QHBoxLayout(m_inputRow);
    row->setContentsMargins(wi(13), wi(5), wi(13), wi(5));
    row->setSpacing(wi(10));
    if (m_options.onSelectPicComplete) {
        m_picker = iconButton(QStringLiteral("ov_mine_imgpicker"), 28.5, 24, [this] {
            Utils::unFocusNode(this);
            if (m_options.onSelectPicComplete)
                m_options.onSelectPicComplete();
        });
        row->addWidget(m_picker, 0, Qt::AlignVCenter);
    } else {
        m_avatar = new NetImageTool(QString(), w(30), w(30), BoxFit::Cover, w(15));
        row->addWidget(m_avatar, 0, Qt::AlignVCenter);
        // Passing the bar as the receiver ends the connection when the bar is destroyed, although
        // the store lives on. Only this branch connects, so updateAvatar() can count on m_avatar
        // being set.
        connect(&BaseStore::instance(), &BaseStore::changed, this, &InputContainer::updateAvatar);
        updateAvatar();
    }
    m_field->setHint(hint);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addWidget(m_inputRow);
    m_focusNode->attach(m_field);
    connect(m_field, &InputTextField::submitRequested, this, &InputContainer::send);

    if (m_options.beforeChild) {
        m_beforeRow = new RoundedBox(Qt::white, {}, this);
        auto* before = new QHBoxLayout(m_beforeRow);
        before->setContentsMargins(wi(13), wi(10), 0, wi(10));
        before->addWidget(m_options.beforeChild, 1);
        column->addWidget(m_beforeRow);
    }
    applyOpen();
    // The host receives the toggle while the constructor is still running, so its callback can't
    // yet use a pointer that is assigned from this construction.
    if (m_options.onEventComplete)
        m_options.onEventComplete(toggle());
}

InputToggle InputContainer::toggle() {
    QPointer<InputContainer> self = this;
    return [self](bool open) { return self ? self->inputToggle(open) : false; };
}

// Returns the state before the call: on a closed bar, two calls with true return false and then
// true. Visibility changes at once and only the focus waits. The timer is bound to the bar, so it
// does not fire after the bar is gone.
bool InputContainer::inputToggle(bool open) {
    const bool before = m_open;
    m_open = open;
    applyOpen();
    // Read again when the delay is over, so that quick toggles end in the latest state.
    QTimer::singleShot(kFocusDelayMs, this, [this] {
        if (m_open)
            m_focusNode->requestFocus();
        else
            Utils::unFocusNode(this);
    });
    return before;
}

// Without a replacement row the input row stays visible even while m_open is false, and toggling
// then only moves the focus.
bool InputContainer::inputShown() const {
    return !m_options.beforeChild || m_open;
}

void InputContainer::applyOpen() {
    const bool shown = inputShown();
    m_inputRow->setVisible(shown);
    if (m_beforeRow)
        m_beforeRow->setVisible(!shown);
}

// With no user in the store the URL becomes empty, which drops the picture of the previous user.
void InputContainer::updateAvatar() {
    const auto& user = BaseStore::instance().user();
    m_avatar->setUrl(user ? user->thumb : QString());
}

void InputContainer::send() {
    Utils::unFocusNode(this);
    const QString text = m_field->toPlainText();
    QPointer<InputContainer> self = this;
    // The action may rebuild the host; only a bar that is still there empties its field.
    const SendAction action = m_onSend;
    // The local copy keeps the function alive even if it calls setOnSend() or destroys the bar
    // while it runs.
    if (action)
        action(text);
    if (self)
        m_field->clear();
}

void InputContainer::setHint(const QString& hint) {
    m_field->setHint(hint);
}

void InputContainer::setOnSend(SendAction onSend) {
    m_onSend = std::move(onSend);
}

QString InputContainer::text() const {
    return m_field->toPlainText();
}

void InputContainer::mousePressEvent(QMouseEvent* event) {
    // Presses that no control inside the content took arrive here.
    m_contentPressed = event->button() == Qt::LeftButton && m_content &&
                       m_content->geometry().contains(event->position().toPoint());
    if (!m_contentPressed)
        event->ignore();
}

void InputContainer::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_contentPressed) {
        event->ignore();
        return;
    }
    m_contentPressed = false;
    // A press that began on the content but is released elsewhere counts as cancelled, so the
    // callback does not run and the focus stays.
    if (!m_content->geometry().contains(event->position().toPoint()))
        return;
    if (m_options.onOutEventComplete)
        m_options.onOutEventComplete();
    Utils::unFocusNode(this);
}
