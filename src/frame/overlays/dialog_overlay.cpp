/*
 * Builds a modal confirm dialog as a child widget covering its host, and plays its opening. The
 * constructor assembles the box and wires the pills; open() then starts an animation whose single
 * progress value drives both the backdrop's alpha and the box's fade, scale and shift. Pills and
 * keys end in close(), which acts once and schedules deletion, so the dialog must live on the heap
 * and pointers to it go stale after closing.
 */
#include "overlays/dialog_overlay.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/elided_label.h"
#include "widgets/pill_button.h"

#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;

// Draws the box faded, scaled about its centre and shifted down by a part of its height,
// clipped to the place it grows into.
class AppearEffect : public QGraphicsEffect {
public:
    explicit AppearEffect(QObject* parent) : QGraphicsEffect(parent) {}
    void setProgress(double t) {
        m_t = t;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        if (m_t >= 1.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        // NoPad keeps the pixmap to the box's own area, so its bounds also serve as the final
        // place to clip to.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        const QRectF bounds(offset, pixmap.deviceIndependentSize());
        // At progress 0.5 the scale is 0.65 and the box sits 0.4 of its height below its final
        // place.
        const double scale = 0.3 + 0.7 * m_t;
        const double shift = 0.8 * bounds.height() * (1.0 - m_t);
        painter->save();
        // Set before the transforms below, so the clip stays at the final place while the picture
        // moves and grows inside it.
        painter->setClipRect(bounds);
        painter->setOpacity(painter->opacity() * m_t);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Transforms reach a point in reverse order: the centre goes to the origin, is scaled
        // there, then returns shifted down.
        painter->translate(bounds.center() + QPointF(0, shift));
        painter->scale(scale, scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_t = 0.0;
};

DialogOverlay::DialogOverlay(QWidget* content, DialogOptions options, QWidget* host)
    : QWidget(host), m_options(std::move(options)), m_content(content) {
    setFocusPolicy(Qt::StrongFocus);
    if (host)
        setGeometry(host->rect());

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("dialogBox"));
    m_box->setAutoFillBackground(false);
    const int radius = int(std::lround(w(5)));
    m_box->setStyleSheet(
        QStringLiteral("#dialogBox { background: #F2F2F2; border-radius: %1px; }").arg(radius));
    auto* column = new QVBoxLayout(m_box);
    const int inner = int(std::lround(w(20)));
    column->setContentsMargins(inner, inner, inner, inner);
    column->setSpacing(0);

    m_title = new ElidedLabel(Utils::txt(QStringLiteral("wxts")), m_box);
    m_title->setTextStyle(StyleTheme::font_black_31_15);
    column->addWidget(m_title);
    column->addSpacing(int(std::lround(w(15))));
    if (m_content) {
        m_content->setParent(m_box);
        column->addWidget(m_content);
    }
    column->addSpacing(int(std::lround(w(15))));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    if (m_options.cancelTxt) {
        m_cancel = new PillButton(
            *m_options.cancelTxt, QColor::fromRgba(0x331C1C1C),
            StyleTheme::font({.size = 14, .color = QColor::fromRgba(0x990A0B0D)}), m_box);
        m_cancel->setMetrics(w(32), w(20), w(16));
        connect(m_cancel, &PillButton::clicked, this, &DialogOverlay::cancel);
        row->addWidget(m_cancel);
        row->addSpacing(int(std::lround(w(30))));
    }
    m_confirm = new PillButton(
        m_options.confirmTxt, QColor::fromRgba(StyleTheme::red246Color),
        StyleTheme::font({.size = 14, .color = QColor::fromRgba(0xFFF1F1F1)}), m_box);
    m_confirm->setMetrics(w(32), w(20), w(16));
    connect(m_confirm, &PillButton::clicked, this, &DialogOverlay::confirm);
    row->addWidget(m_confirm);
    row->addStretch(1);
    column->addLayout(row);

    // The box takes ownership of the effect. Its progress starts at 0, so the box is fully
    // transparent until the animation runs.
    m_effect = new AppearEffect(m_box);
    m_box->setGraphicsEffect(m_effect);

    m_open.setDuration(kOpenMs);
    m_open.setStartValue(0.0);
    m_open.setEndValue(1.0);
    // The curve starts fast and slows down: 150 ms into the 300 ms, progress is already 0.75.
    m_open.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_open, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        m_effect->setProgress(m_progress);
        update();
    });
    // Gives the box a place now, before the first show delivers a resize event.
    layoutBox();
}

QWidget* DialogOverlay::box() const {
    return m_box;
}

void DialogOverlay::open() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_open.start();
}

void DialogOverlay::cancel() {
    close(false);
}

void DialogOverlay::confirm() {
    close(true);
}

void DialogOverlay::dismiss() {
    close(false);
}

// The flag is set before anything else, so a slot on closed() that closes the dialog again returns
// at once. The action is copied to a local and runs last, when the dialog is hidden and its
// listeners have been told, so it can open another dialog.
void DialogOverlay::close(bool runConfirm) {
    if (m_closed)
        return;
    m_closed = true;
    m_open.stop();
    hide();
    const auto action = runConfirm ? m_options.confirm : std::function<void()>();
    emit closed();
    deleteLater();
    if (action)
        action();
}

void DialogOverlay::layoutBox() {
    // Leaves 400 design units free on each side: if w(400) is 200 pixels, a 1000 pixel window gets
    // a box 600 wide at x 200. The minimum of 1 keeps the width positive in a narrow window.
    const int boxWidth = std::max(1, width() - int(std::lround(2 * w(400))));
    QLayout* layout = m_box->layout();
    layout->activate();
    // Wrapped text grows taller as the box gets narrower, so the height is asked for at this exact
    // width.
    const int boxHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(boxWidth)
                                                      : layout->totalSizeHint().height();
    m_box->setGeometry((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);
}

void DialogOverlay::resizeEvent(QResizeEvent*) {
    layoutBox();
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor backdrop(0, 0, 0);
    backdrop.setAlphaF(0.38 * m_progress);
    painter.fillRect(rect(), backdrop);
}

void DialogOverlay::keyPressEvent(QKeyEvent* event) {
    // Accepted even when no branch matches, so keys do not travel on to the host; Escape without a
    // cancel pill is swallowed.
    event->accept();
    if (event->key() == Qt::Key_Escape && m_cancel)
        cancel();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        confirm();
}

void DialogOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void DialogOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}
