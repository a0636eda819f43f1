/*
 * Covers a host widget with a painted backdrop and keeps a content widget centred on it. The
 * overlay is a child of the host and filters its events to follow its size. Mouse, wheel and key
 * events that reach the overlay are accepted, so they do not travel on to the host. A left press
 * and release both on the backdrop run the stored action; closing hides the overlay at once and
 * deletes it later.
 */
#include "overlays/alert_overlay.h"

#include "overlays/overlay_layer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

AlertOverlay::AlertOverlay(QWidget* content, const QColor& backdrop, QWidget* host)
    : QWidget(host), m_content(content), m_backdrop(backdrop) {
    setObjectName(QStringLiteral("alertOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    if (m_content)
        m_content->setParent(this);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
}

QList<AlertOverlay*> AlertOverlay::openOn(QWidget* host) {
    QList<AlertOverlay*> open;
    if (!host)
        return open;
    // A closed overlay stays a child of the host until its deferred deletion runs, so it has to be
    // filtered out.
    for (AlertOverlay* overlay : host->findChildren<AlertOverlay*>(Qt::FindDirectChildrenOnly))
        if (!overlay->isClosed())
            open.append(overlay);
    return open;
}

void AlertOverlay::open() {
    layoutContent();
    // Closed, it gives the keyboard back to where it was.
    OverlayLayer::instance().holdFocus(this);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void AlertOverlay::close() {
    if (m_closed)
        return;
    // Set before anything else, so a close() called again from a closed() handler returns at once.
    m_closed = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
    // Deferred, because close() may run inside this overlay's own mouse handler, by way of the
    // backdrop action.
    deleteLater();
}

bool AlertOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Toasts and dialogs opened later stay on top; a window resize keeps the cover whole.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AlertOverlay::resizeEvent(QResizeEvent*) {
    layoutContent();
}

void AlertOverlay::layoutContent() {
    if (!m_content)
        return;
    m_content->adjustSize();
    const QSize size = m_content->sizeHint().expandedTo(m_content->size());
    // In a 1000 by 600 overlay, content of 400 by 200 is placed at (300, 200).
    m_content->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height());
}

void AlertOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_backdrop);
}

bool AlertOverlay::isBackdrop(const QPoint& pos) const {
    if (!rect().contains(pos))
        return false;
    if (!m_content || !m_content->isVisible() || !m_content->geometry().contains(pos))
        return true;
    // childAt() gives the content itself only where none of its children lies under the point.
    return m_seeThrough && childAt(pos) == m_content;
}

// Presses and releases that the content leaves alone come here too: only those on the backdrop
// make a backdrop tap.
void AlertOverlay::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton && isBackdrop(event->position().toPoint());
    event->accept();
}

void AlertOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && isBackdrop(event->position().toPoint());
    // Cleared before the action runs, so each tap needs a new press.
    m_pressed = false;
    if (tap && m_onBackdrop)
        m_onBackdrop();
}

void AlertOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void AlertOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
}
