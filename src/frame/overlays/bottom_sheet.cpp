#include "overlays/bottom_sheet.h"

#include "overlays/overlay_layer.h"
#include "theme/desktop_extension.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_rule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// The keys that go back a page elsewhere in the window; while a sheet is open they close it.
bool isBackKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Back || (key->key() == Qt::Key_Left && mods == Qt::AltModifier);
}

bool isMouseBack(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    default:
        return false;
    }
}

// Keeps an open sheet modal in its window. It watches the whole program, because the pages
// under the sheet bind the back keys and the mouse's back button for the window, and a sheet
// opened later installs its guard later and so hears them first: the top sheet closes first.
class BottomSheetGuard : public QObject {
public:
    explicit BottomSheetGuard(BottomSheet* sheet) : QObject(sheet), m_sheet(sheet) {
        qApp->installEventFilter(this);
        // The keyboard may not wander off to a page under the sheet (Tab, a click before it).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && beneath(now))
                m_sheet->setFocus(Qt::OtherFocusReason);
        });
    }
    ~BottomSheetGuard() override { stop(); }

    // Hears nothing more. The guard may be in the middle of its own filter when the sheet closes,
    // so it is not deleted there.
    void stop() {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
            type == QEvent::KeyRelease) {
            QWidget* target = widgetOf(watched);
            if (!inWindow(watched, target) || above(target))
                return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (m_sheet->closesOn(key)) {
                // Taking the shortcut's override turns the window's back shortcut into a key
                // press, which then closes the sheet alone.
                event->accept();
                if (type == QEvent::KeyPress)
                    m_sheet->close();
                return true;
            }
            return type != QEvent::ShortcutOverride && target && beneath(target);
        }
        if (isMouseBack(event) && inWindow(watched, widgetOf(watched))) {
            if (type == QEvent::MouseButtonPress)
                m_sheet->close();
            return true;
        }
        return false;
    }

private:
    static QWidget* widgetOf(QObject* object) {
        if (object && object->isWidgetType())
            return static_cast<QWidget*>(object);
        return nullptr;
    }

    // A key can come to a window that has no widget with the keyboard.
    bool inWindow(QObject* watched, QWidget* target) const {
        if (target)
            return target->window() == m_sheet->window();
        auto* window = qobject_cast<QWindow*>(watched);
        return window && window == m_sheet->window()->windowHandle();
    }

    // The host's child that holds `widget`, or null when the host does not hold it.
    QWidget* layerOf(QWidget* widget) const {
        QWidget* host = m_sheet->parentWidget();
        for (QWidget* at = widget; at; at = at->parentWidget())
            if (at->parentWidget() == host)
                return at;
        return nullptr;
    }

    // The stacking order of the host's children is the order of its child list.
    bool beneath(QWidget* widget) const {
        if (!widget || widget->window() != m_sheet->window())
            return false;
        if (widget == m_sheet->parentWidget())
            return true;
        QWidget* layer = layerOf(widget);
        if (!layer || layer == m_sheet)
            return false;
        const QObjectList& layers = m_sheet->parentWidget()->children();
        return layers.indexOf(layer) < layers.indexOf(m_sheet);
    }

    // A dialog or toast opened over the sheet (or a modal overlay of the window's layer) keeps
    // its keys.
    bool above(QWidget* widget) const {
        QWidget* layer = widget ? layerOf(widget) : nullptr;
        if (layer && layer != m_sheet) {
            const QObjectList& layers = m_sheet->parentWidget()->children();
            if (layers.indexOf(layer) > layers.indexOf(m_sheet))
                return true;
        }
        const OverlayLayer& overlays = OverlayLayer::instance();
        return overlays.hasModal() && overlays.host() == m_sheet->window();
    }

    BottomSheet* m_sheet;
};

} // namespace

BottomSheet::BottomSheet(QWidget* host, const Options& options)
    : QWidget(host), m_options(options) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    setGeometry(host->rect());
    host->installEventFilter(this);
    m_panel = new RoundedBox(Qt::white, RoundedBox::Corners::top(w(m_options.radius)), this);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    m_panel->installEventFilter(this);
}

BottomSheet::~BottomSheet() {
    // Before the sheet's children go, and the keyboard with them.
    delete m_guard;
}

void BottomSheet::setCloseMark(QWidget* mark) {
    m_closeMark = mark;
    mark->setCursor(Qt::PointingHandCursor);
    mark->installEventFilter(this);
}

QHBoxLayout* BottomSheet::titleRow(QWidget* title, QWidget* closeMark) {
    setCloseMark(closeMark);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(std::max(closeMark->minimumWidth(), closeMark->sizeHint().width()));
    row->addStretch();
    row->addWidget(title);
    row->addStretch();
    row->addWidget(closeMark);
    return row;
}

void BottomSheet::open() {
    TapRule::endGesture();
    if (!m_guard)
        m_guard = new BottomSheetGuard(this);
    // Closed, it gives the keyboard back to where it was.
    OverlayLayer::instance().holdFocus(this);
    place();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

int BottomSheet::contentHeight(int) {
    m_panel->setMinimumHeight(0);
    m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
    m_panel->adjustSize();
    return m_panel->height();
}

void BottomSheet::place() {
    const int panelWidth = m_options.maxWidth > 0 ? qMin(width(), wi(m_options.maxWidth)) : width();
    m_panel->setFixedWidth(panelWidth);
    const int panelHeight =
        m_options.heightShare > 0
            ? int(height() * m_options.heightShare)
            : qMin(contentHeight(panelWidth), int(height() * m_options.maxHeightShare));
    m_panel->setFixedHeight(panelHeight);
    m_panel->move((width() - panelWidth) / 2, height() - panelHeight);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    if (m_options.backdrop.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_options.backdrop);
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        !m_panel->geometry().contains(event->position().toPoint()))
        close();
}

bool BottomSheet::closesOn(const QKeyEvent* key) const {
    return isBackKey(key) || (m_options.escapeCloses && key->key() == Qt::Key_Escape);
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (closesOn(event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (m_closed)
        return;
    m_closed = true;
    TapRule::endGesture();
    // The guard must not hear anything more, not even the keyboard leaving the sheet.
    if (m_guard) {
        static_cast<BottomSheetGuard*>(m_guard)->stop();
        m_guard->deleteLater();
        m_guard = nullptr;
    }
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        return false;
    }
    if (watched == m_closeMark) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_closeMark->rect().contains(mouse->position().toPoint()))
            close();
        return true;
    }
    if (watched == m_panel && m_options.dragToClose) {
        // Its other events (paint, layout, hover, keys) are no mouse events.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragFrom = static_cast<QMouseEvent*>(event)->globalPosition().y();
            break;
        case QEvent::MouseMove:
            if (m_dragFrom >= 0 &&
                static_cast<QMouseEvent*>(event)->globalPosition().y() - m_dragFrom > wi(60))
                close();
            break;
        case QEvent::MouseButtonRelease:
            m_dragFrom = -1;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
