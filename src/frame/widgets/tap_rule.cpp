#include "widgets/tap_rule.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QTextEdit>
#include <QWidget>

namespace {

// What the rule knows of the gesture under way: its first press, and what of it is left.
struct Gesture {
    QElapsedTimer pressedAt; // the gesture's first press, by the wall clock
    quint64 pressStamp = 0;  // and by the window system's clock
    QPointF pressGlobal;
    Qt::MouseButton pressButton = Qt::NoButton;
    QPointer<QWidget> pressTarget;
    bool ended = false;
    // Buttons held now, and buttons whose next release reaches nothing.
    Qt::MouseButtons down;
    Qt::MouseButtons swallowRelease;
    // The last mouse event seen, to know the same event passed on to a parent.
    QEvent::Type lastType = QEvent::None;
    quint64 lastStamp = 0;
    QPointF lastGlobal;
    QPointer<QWidget> lastReceiver;
};

Gesture& gesture() {
    static Gesture g;
    return g;
}

TapRule* s_rule = nullptr;

int interval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool withinInterval(const QElapsedTimer& since) {
    return since.isValid() && since.elapsed() < interval();
}

// Whether a press at `stamp` is within the double-click interval of one at `first`, by the
// events' own clock (the one the toolkit forms double clicks by). An event made without a time
// is no one's second click.
bool withinInterval(quint64 first, quint64 stamp) {
    return first != 0 && stamp >= first && stamp - first < quint64(interval());
}

bool near(const QPointF& a, const QPointF& b) {
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    return std::abs(a.x() - b.x()) <= distance && std::abs(a.y() - b.y()) <= distance;
}

// A window whose showing or hiding changes what is under the pointer (a pop-up menu or a tool
// tip keeps to its own handling of the mouse).
bool isPageWindow(const QWidget* widget) {
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

} // namespace

TapRule::TapRule() : QObject(QCoreApplication::instance()) {}

void TapRule::install() {
    if (s_rule || !QCoreApplication::instance())
        return;
    s_rule = new TapRule;
    QCoreApplication::instance()->installEventFilter(s_rule);
    QObject::connect(s_rule, &QObject::destroyed, [] { s_rule = nullptr; });
}

bool TapRule::isInstalled() {
    return s_rule != nullptr;
}

void TapRule::endGesture() {
    Gesture& g = gesture();
    if (!withinInterval(g.pressedAt))
        return;
    g.ended = true;
}

bool TapRule::keepsDoubleClicks(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A button inside a field (its clear mark) is a tap target like any other.
        if (qobject_cast<const QAbstractButton*>(w))
            return false;
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QFileDialog*>(w))
            return true;
        // A scroll bar's or a slider's quick clicks each move it.
        if (qobject_cast<const QAbstractSlider*>(w))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            return combo->isEditable();
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label && (label->textInteractionFlags() & Qt::TextSelectableByMouse))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

bool TapRule::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        if (watched->isWidgetType() && isPageWindow(static_cast<QWidget*>(watched)))
            endGesture();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // The widgets' events; the window's own copy of it comes first and is left alone.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    Gesture& g = gesture();
    const QPointF global = mouse->globalPosition();
    // The same event passed on to a parent (its child left it): decided at its first receiver.
    if (type == g.lastType && mouse->timestamp() == g.lastStamp && global == g.lastGlobal &&
        g.lastReceiver && widget->isAncestorOf(g.lastReceiver))
        return false;
    g.lastType = type;
    g.lastStamp = mouse->timestamp();
    g.lastGlobal = global;
    g.lastReceiver = widget;
    const Qt::MouseButton button = mouse->button();

    switch (type) {
    case QEvent::MouseButtonPress:
        if (g.ended && button == g.pressButton && withinInterval(g.pressedAt) &&
            withinInterval(g.pressStamp, mouse->timestamp()) && near(global, g.pressGlobal)) {
            // The second click of a gesture that has ended: it belongs to that tap.
            g.swallowRelease |= button;
            return true;
        }
        g.pressedAt.start();
        g.pressStamp = mouse->timestamp();
        g.pressGlobal = global;
        g.pressButton = button;
        g.pressTarget = widget;
        g.ended = false;
        g.down |= button;
        g.swallowRelease &= ~button;
        return false;
    case QEvent::MouseButtonDblClick:
        if (!g.ended && g.pressTarget == widget && keepsDoubleClicks(widget)) {
            g.down |= button;
            return false;
        }
        g.swallowRelease |= button;
        return true;
    default: { // the release
        const bool held = g.down.testFlag(button);
        g.down &= ~button;
        bool swallow = g.swallowRelease.testFlag(button);
        g.swallowRelease &= ~button;
        // The release of a press whose tap ended the gesture while it was held (a tap that acts
        // on the press): nothing takes it once what was pressed has gone from under the pointer.
        if (held && g.ended &&
            (!g.pressTarget || !g.pressTarget->isVisible() || g.pressTarget != widget))
            swallow = true;
        return swallow;
    }
    }
}
