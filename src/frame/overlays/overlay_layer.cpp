#include "overlays/overlay_layer.h"

#include "overlays/dialog_overlay.h"
#include "overlays/loading_overlay.h"
#include "overlays/toast_box.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "widgets/tap_rule.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

OverlayLayer& OverlayLayer::instance() {
    static OverlayLayer* layer = new OverlayLayer;
    return *layer;
}

OverlayLayer::OverlayLayer() {
    // The toasts are drawn in design units.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        for (ToastBox* toast : toasts())
            toast->relayout();
        stackToasts();
    });
}

void OverlayLayer::install(QWidget* host) {
    // The window that holds the overlays is the program's root: its taps follow the one rule.
    if (host)
        TapRule::install();
    if (m_host == host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
}

ToastBox* OverlayLayer::currentToast() const {
    for (auto it = m_toasts.crbegin(); it != m_toasts.crend(); ++it) {
        if ((*it)->box)
            return (*it)->box;
    }
    return nullptr;
}

QList<ToastBox*> OverlayLayer::toasts() const {
    QList<ToastBox*> shown;
    for (const auto& toast : m_toasts) {
        if (toast->box)
            shown << toast->box.data();
    }
    return shown;
}

void OverlayLayer::showToast(const QString& text, int seconds, std::function<void()> onClose) {
    auto toast = std::make_shared<LiveToast>();
    toast->onClose = std::move(onClose);
    m_toasts.push_back(toast);

    // Each toast keeps its own time, whatever stands beside it.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    std::weak_ptr<LiveToast> weak = toast;
    connect(timer, &QTimer::timeout, this, [this, timer, weak] {
        timer->deleteLater();
        const std::shared_ptr<LiveToast> ending = weak.lock();
        if (!ending)
            return;
        if (ToastBox* box = ending->box) {
            connect(box, &ToastBox::gone, this, [this, weak] {
                if (const std::shared_ptr<LiveToast> gone = weak.lock())
                    endToast(gone);
            });
            box->disappear();
        } else {
            endToast(ending);
        }
    });
    if (m_host) {
        toast->box = new ToastBox(text, m_host);
        toast->box->show();
        stackToasts();
        restack();
        toast->box->appear();
    }
    timer->start(std::max(0, seconds) * 1000);
    emit changed();
}

void OverlayLayer::endToast(const std::shared_ptr<LiveToast>& toast) {
    const auto it = std::find(m_toasts.begin(), m_toasts.end(), toast);
    if (it == m_toasts.end())
        return;
    m_toasts.erase(it);
    if (toast->box) {
        toast->box->hide();
        toast->box->deleteLater();
    }
    toast->box = nullptr;
    stackToasts();
    emit changed();
    if (const auto onClose = std::move(toast->onClose))
        onClose();
}

// The toasts standing at once form one column in the middle of the window, oldest on top.
void OverlayLayer::stackToasts() {
    const QList<ToastBox*> shown = toasts();
    if (shown.isEmpty())
        return;
    const int gap = int(std::lround(DesktopExtension::w(10)));
    int total = 0;
    for (ToastBox* box : shown)
        total += box->boxRect().height();
    total += gap * int(shown.size() - 1);
    int top = -total / 2;
    for (ToastBox* box : shown) {
        const int height = box->boxRect().height();
        // The offset is counted from the box's place in the middle of the window.
        box->setStackOffset(top + height / 2);
        top += height + gap;
    }
}

OverlayLayer::CloseFn OverlayLayer::showLoading(QWidget* content, const QColor& backdrop) {
    if (!m_host) {
        delete content;
        return [] {};
    }
    auto* overlay = new LoadingOverlay(content, backdrop, m_host);
    m_loading << overlay;
    overlay->show();
    modalOpened(overlay);
    QPointer<LoadingOverlay> guard(overlay);
    return [this, guard] {
        if (!guard)
            return;
        m_loading.removeAll(guard);
        guard->hide();
        guard->deleteLater();
        modalClosed();
    };
}

int OverlayLayer::loadingCount() const {
    int count = 0;
    for (const auto& overlay : m_loading)
        count += overlay ? 1 : 0;
    return count;
}

void OverlayLayer::closeAllLoading() {
    const auto open = m_loading;
    m_loading.clear();
    for (const auto& overlay : open) {
        if (!overlay)
            continue;
        overlay->hide();
        overlay->deleteLater();
    }
    modalClosed();
}

OverlayLayer::CloseFn OverlayLayer::showDialog(QWidget* content, const DialogOptions& options) {
    if (!m_host) {
        delete content;
        return [] {};
    }
    auto* dialog = new DialogOverlay(content, options, m_host);
    m_dialogs << dialog;
    connect(dialog, &DialogOverlay::closed, this, [this, guard = QPointer<DialogOverlay>(dialog)] {
        m_dialogs.removeAll(guard);
        modalClosed();
    });
    modalOpened(dialog);
    dialog->open();
    restack();
    QPointer<DialogOverlay> guard(dialog);
    return [guard] {
        if (guard)
            guard->dismiss();
    };
}

int OverlayLayer::dialogCount() const {
    int count = 0;
    for (const auto& dialog : m_dialogs)
        count += (dialog && !dialog->isClosed()) ? 1 : 0;
    return count;
}

DialogOverlay* OverlayLayer::topDialog() const {
    for (auto it = m_dialogs.crbegin(); it != m_dialogs.crend(); ++it) {
        if (*it && !(*it)->isClosed())
            return *it;
    }
    return nullptr;
}

void OverlayLayer::closeAll() {
    closeAllLoading();
    const auto dialogs = m_dialogs;
    for (const auto& dialog : dialogs) {
        if (dialog)
            dialog->dismiss();
    }
    m_dialogs.clear();

    // Every toast counts as closed, so the actions that wait for one still run, in order.
    std::vector<std::function<void()>> actions;
    const auto closing = std::move(m_toasts);
    m_toasts.clear();
    for (const auto& toast : closing) {
        if (toast->onClose)
            actions.push_back(std::move(toast->onClose));
        toast->onClose = nullptr;
        if (toast->box) {
            toast->box->hide();
            toast->box->deleteLater();
        }
        toast->box = nullptr;
    }
    emit changed();
    for (auto& action : actions)
        action();
}

void OverlayLayer::modalOpened(QWidget* overlay) {
    TapRule::endGesture();
    holdFocus(overlay);
    restack();
    overlay->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void OverlayLayer::modalClosed() {
    TapRule::endGesture();
    prune();
    emit changed();
}

namespace {

bool holds(const QWidget* overlay, const QWidget* widget) {
    return widget && (widget == overlay || overlay->isAncestorOf(widget));
}

// The widget with the keyboard in `widget`'s window, also while the window is not active.
QWidget* keyboardIn(const QWidget* widget) {
    if (QWidget* focused = QApplication::focusWidget();
        focused && focused->window() == widget->window())
        return focused;
    return widget->window()->focusWidget();
}

} // namespace

void OverlayLayer::holdFocus(QWidget* overlay) {
    if (!overlay)
        return;
    for (const FocusHold& hold : m_holds)
        if (hold.overlay == overlay)
            return;
    QWidget* before = keyboardIn(overlay);
    m_holds.push_back({overlay, holds(overlay, before) ? nullptr : before});
    // Its hide event comes before the toolkit hands the keyboard on to the next field in the
    // window's order (which would select a text field's whole text for the next key to replace).
    overlay->installEventFilter(this);
    connect(overlay, &QObject::destroyed, this, &OverlayLayer::forgetHold);
}

void OverlayLayer::giveFocusBack(QWidget* overlay) {
    const auto it = std::find_if(m_holds.begin(), m_holds.end(),
                                 [overlay](const FocusHold& h) { return h.overlay == overlay; });
    if (it == m_holds.end())
        return;
    const QPointer<QWidget> before = it->before;
    const auto at = m_holds.erase(it);
    overlay->removeEventFilter(this);
    disconnect(overlay, &QObject::destroyed, this, &OverlayLayer::forgetHold);
    // What opened over it from inside it gives the keyboard back to where this one would.
    for (auto above = at; above != m_holds.end(); ++above)
        if (holds(overlay, above->before))
            above->before = before;
    if (!holds(overlay, keyboardIn(overlay)))
        return;
    QWidget* target = before;
    if (!target || !target->isVisible() || !target->isEnabled() ||
        target->window() != overlay->window()) {
        // The widget is gone: the newest pop-up still open takes the keyboard, else the window.
        target = nullptr;
        for (auto open = m_holds.rbegin(); open != m_holds.rend() && !target; ++open)
            if (open->overlay && open->overlay->isVisible() &&
                open->overlay->window() == overlay->window())
                target = open->overlay;
        if (!target)
            target = overlay->parentWidget() ? overlay->parentWidget() : overlay->window();
    }
    target->setFocus(Qt::OtherFocusReason);
}

void OverlayLayer::forgetHold(QObject* overlay) {
    QPointer<QWidget> before;
    for (auto it = m_holds.begin(); it != m_holds.end();) {
        // A pop-up that went while shown (its guard is already cleared as it goes).
        if (!it->overlay || it->overlay.data() == overlay) {
            before = it->before;
            it = m_holds.erase(it);
        } else {
            ++it;
        }
    }
    if (before && !QApplication::focusWidget() && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
}

void OverlayLayer::prune() {
    m_loading.removeAll(QPointer<LoadingOverlay>());
    m_dialogs.removeIf([](const QPointer<DialogOverlay>& d) { return !d || d->isClosed(); });
}

// Busy overlays and dialogs stand in the order they opened; the toast is always on top.
void OverlayLayer::restack() {
    m_restackQueued = false;
    prune();
    QList<QWidget*> order;
    for (const auto& overlay : m_loading)
        order << overlay;
    for (const auto& dialog : m_dialogs)
        order << dialog;
    std::sort(order.begin(), order.end(), [this](QWidget* a, QWidget* b) {
        return m_host->children().indexOf(a) < m_host->children().indexOf(b);
    });
    for (QWidget* overlay : order)
        overlay->raise();
    for (ToastBox* toast : toasts())
        toast->raise();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    // A pop-up put away, not one hidden with its window.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isHidden())
        giveFocusBack(static_cast<QWidget*>(watched));
    if (watched == m_host) {
        if (event->type() == QEvent::Resize) {
            const QRect area = m_host->rect();
            for (QObject* child : m_host->children()) {
                if (qobject_cast<ToastBox*>(child) || qobject_cast<LoadingOverlay*>(child) ||
                    qobject_cast<DialogOverlay*>(child))
                    static_cast<QWidget*>(child)->setGeometry(area);
            }
            stackToasts();
        } else if (event->type() == QEvent::ChildAdded && !m_restackQueued) {
            // A screen added later must not cover the overlays.
            m_restackQueued = true;
            QTimer::singleShot(0, this, [this] {
                if (m_host)
                    restack();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
