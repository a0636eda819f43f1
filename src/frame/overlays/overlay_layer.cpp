#include "overlays/overlay_layer.h"

#include "overlays/dialog_overlay.h"
#include "overlays/loading_overlay.h"
#include "overlays/toast_box.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

OverlayLayer& OverlayLayer::instance() {
    static OverlayLayer* layer = new OverlayLayer;
    return *layer;
}

void OverlayLayer::install(QWidget* host) {
    if (m_host == host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
}

ToastBox* OverlayLayer::currentToast() const {
    return m_toast;
}

void OverlayLayer::showToast(const QString& text, int seconds, std::function<void()> onClose) {
    m_queue.push_back({text, seconds, std::move(onClose)});
    if (!m_toastActive)
        showNextToast();
    emit changed();
}

void OverlayLayer::showNextToast() {
    if (m_queue.empty())
        return;
    PendingToast next = std::move(m_queue.front());
    m_queue.pop_front();
    m_toastActive = true;
    m_toastClose = std::move(next.onClose);

    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    m_toastTimer = timer;
    if (m_host) {
        m_toast = new ToastBox(next.text, m_host);
        m_toast->show();
        restack();
        m_toast->appear();
        connect(timer, &QTimer::timeout, this, [this, timer] {
            timer->deleteLater();
            if (m_toastTimer != timer)
                return;
            if (m_toast) {
                connect(m_toast, &ToastBox::gone, this, [this, toast = m_toast.data()] {
                    if (m_toast == toast)
                        endToast();
                });
                m_toast->disappear();
            } else {
                endToast();
            }
        });
    } else {
        connect(timer, &QTimer::timeout, this, [this, timer] {
            timer->deleteLater();
            if (m_toastTimer == timer)
                endToast();
        });
    }
    timer->start(std::max(0, next.seconds) * 1000);
}

void OverlayLayer::endToast() {
    if (!m_toastActive)
        return;
    m_toastActive = false;
    m_toastTimer = nullptr;
    if (m_toast)
        m_toast->deleteLater();
    m_toast = nullptr;
    const auto onClose = std::move(m_toastClose);
    m_toastClose = nullptr;
    emit changed();
    if (onClose)
        onClose();
    if (!m_toastActive)
        showNextToast();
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
    if (m_toastActive && m_toastClose)
        actions.push_back(std::move(m_toastClose));
    for (auto& pending : m_queue) {
        if (pending.onClose)
            actions.push_back(std::move(pending.onClose));
    }
    m_queue.clear();
    m_toastClose = nullptr;
    m_toastActive = false;
    m_toastTimer = nullptr;
    if (m_toast)
        m_toast->deleteLater();
    m_toast = nullptr;
    emit changed();
    for (auto& action : actions)
        action();
}

void OverlayLayer::modalOpened(QWidget* overlay) {
    if (!m_focusBefore) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && !qobject_cast<LoadingOverlay*>(focused) &&
            !qobject_cast<DialogOverlay*>(focused))
            m_focusBefore = focused;
    }
    restack();
    overlay->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void OverlayLayer::modalClosed() {
    prune();
    if (DialogOverlay* dialog = topDialog()) {
        dialog->setFocus(Qt::OtherFocusReason);
    } else if (!m_loading.isEmpty()) {
        m_loading.last()->setFocus(Qt::OtherFocusReason);
    } else if (m_focusBefore) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
    }
    emit changed();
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
    if (m_toast)
        m_toast->raise();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host) {
        if (event->type() == QEvent::Resize) {
            const QRect area = m_host->rect();
            for (QObject* child : m_host->children()) {
                if (qobject_cast<ToastBox*>(child) || qobject_cast<LoadingOverlay*>(child) ||
                    qobject_cast<DialogOverlay*>(child))
                    static_cast<QWidget*>(child)->setGeometry(area);
            }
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
