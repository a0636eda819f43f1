/*
 * Shows pictures side by side as pages and moves between them by a fractional position, where 1.5
 * is halfway between pages 1 and 2. Drags, arrow keys and the settling animation all end in
 * `setPosition`, which clamps, resets the zoom on a page change and loads the neighbours. Zoom and
 * pan belong to the page nearest the position; `pictureRect` combines them with the fitted size. A
 * press starts an undecided drag, the first real move fixes its kind, and the release reports a
 * tap or settles the pager.
 */
#include "home/gallery_view.h"

#include "images/network_imagecrp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOverscroll = 0.25;
constexpr double kFlickPart = 0.2;
constexpr int kSettleMs = 250;

} // namespace

GalleryView::GalleryView(const QStringList& urls, int index, QWidget* parent)
    : QWidget(parent), m_urls(urls) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Set directly rather than through `setPosition`, so nothing is emitted, and the first load
    // has to be started by hand below.
    m_position = m_urls.isEmpty() ? 0 : std::clamp(index, 0, int(m_urls.size()) - 1);
    m_animation.setDuration(kSettleMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setPosition(v.toDouble()); });
    load(int(m_position));
}

void GalleryView::load(int index) {
    for (int i = index - 1; i <= index + 1; ++i) {
        if (i < 0 || i >= count() || m_asked.value(i))
            continue;
        // Marked before the request, so the many calls made while a page moves ask for a picture
        // once.
        m_asked[i] = true;
        const NetworkImageCRP source(m_urls.at(i), this);
        const QImage cached = source.cachedImage();
        if (!cached.isNull()) {
            m_images[i] = cached;
            continue;
        }
        source.load(this, [this, i](const QImage& image) {
            m_images[i] = image;
            update();
        });
    }
}

void GalleryView::setPosition(double position) {
    const double low = -kOverscroll;
    const double high = std::max(0, count() - 1) + kOverscroll;
    position = std::clamp(position, low, high);
    if (position == m_position)
        return;
    const int before = int(std::lround(m_position));
    m_position = position;
    const int now = int(std::lround(m_position));
    if (now != before) {
        // A picture that leaves the view leaves its zoom behind.
        m_pan = {};
        if (m_scale != 1.0) {
            m_scale = 1.0;
            emit scaleChanged(m_scale);
        }
    }
    load(now);
    update();
    emit positionChanged(m_position);
}

void GalleryView::animateTo(int index) {
    if (count() == 0)
        return;
    index = std::clamp(index, 0, count() - 1);
    m_animation.stop();
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(double(index));
    m_animation.start();
}

// Judged from where the press began. Pressed at 2 and released at 2.3, `moved` is 0.3 and
// floor(2.3) + 1 gives 3; released at 2.1, it slides back to 2. Beyond the last page the target is
// one too high and `animateTo` clamps it, which makes the bounce.
void GalleryView::settle() {
    if (count() == 0)
        return;
    const double moved = m_position - m_pressPosition;
    int target = int(std::lround(m_pressPosition));
    if (moved > kFlickPart)
        target = int(std::floor(m_position)) + 1;
    else if (moved < -kFlickPart)
        target = int(std::ceil(m_position)) - 1;
    animateTo(target);
}

void GalleryView::setScale(double scale, const QPointF& around) {
    scale = std::clamp(scale, 1.0, kMaxScale);
    if (scale == m_scale)
        return;
    // Keep the point under the pointer where it is.
    const QPointF centre = QRectF(rect()).center();
    const QPointF at = around.isNull() ? centre : around;
    // The pointer's distance from the picture's middle. From scale 1 to 2, with the pointer 100
    // right of the centre and no pan, the pan becomes 100 - 200 = -100, which puts the same point
    // back under the pointer. `m_scale` must still hold the old value here.
    const QPointF fromCentre = at - centre - m_pan;
    m_pan += fromCentre - fromCentre * (scale / m_scale);
    m_scale = scale;
    if (m_scale == 1.0)
        m_pan = {};
    clampPan();
    update();
    emit scaleChanged(m_scale);
}

// The pan may go as far as the picture sticks out on one side: 800 fitted pixels at scale 2 in a
// view of 1000 allow (1600 - 1000) / 2 = 300 either way. A picture that fits, or has not arrived,
// is held at 0.
void GalleryView::clampPan() {
    const QRectF base = fitted(int(std::lround(m_position)));
    const double spareX = std::max(0.0, (base.width() * m_scale - width()) / 2);
    const double spareY = std::max(0.0, (base.height() * m_scale - height()) / 2);
    m_pan.setX(std::clamp(m_pan.x(), -spareX, spareX));
    m_pan.setY(std::clamp(m_pan.y(), -spareY, spareY));
}

QRectF GalleryView::fitted(int index) const {
    const QImage image = m_images.value(index);
    if (image.isNull() || width() == 0 || height() == 0)
        return {};
    QSizeF size = image.deviceIndependentSize();
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF GalleryView::pictureRect(int index) const {
    QRectF r = fitted(index);
    if (r.isEmpty())
        return r;
    // At position 1.25 in a view 800 wide, page 1 is shifted by -200 and page 2 by 600.
    r.translate((index - m_position) * width(), 0);
    if (index == int(std::lround(m_position)) && m_scale != 1.0) {
        const QPointF c = r.center() + m_pan;
        const QSizeF s = r.size() * m_scale;
        r = QRectF(c - QPointF(s.width() / 2, s.height() / 2), s);
    }
    return r;
}

void GalleryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = int(std::floor(m_position)); i <= int(std::ceil(m_position)); ++i) {
        if (i < 0 || i >= count())
            continue;
        const QRectF r = pictureRect(i);
        if (!r.isEmpty())
            p.drawImage(r, m_images.value(i));
    }
}

void GalleryView::resizeEvent(QResizeEvent*) {
    clampPan();
}

void GalleryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_animation.stop();
    m_drag = Drag::Undecided;
    m_pressAt = m_lastAt = event->position();
    m_pressPosition = m_position;
    m_pressTime.start();
}

void GalleryView::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::None)
        return;
    const QPointF at = event->position();
    const QPointF step = at - m_lastAt;
    m_lastAt = at;
    const QPointF total = at - m_pressAt;
    // The kind is fixed once for the whole drag. `m_lastAt` has already moved on, so a pan begins
    // with the latest step alone and does not jump by the start distance.
    if (m_drag == Drag::Undecided) {
        if (total.manhattanLength() < QApplication::startDragDistance())
            return;
        if (m_scale != 1.0)
            m_drag = Drag::Pan;
        else if (std::abs(total.x()) > std::abs(total.y()))
            m_drag = Drag::Pager;
        else
            m_drag = Drag::Vertical;
    }
    switch (m_drag) {
    case Drag::Pager:
        // Measured from the press, not step by step, so clamping at the ends loses nothing: 200
        // pixels to the left in a view of 800 is +0.25 page.
        if (width() > 0)
            setPosition(m_pressPosition - total.x() / width());
        break;
    case Drag::Pan:
        m_pan += step;
        clampPan();
        update();
        break;
    case Drag::Vertical:
        emit dragMovedDown(step.y());
        break;
    default:
        break;
    }
}

void GalleryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::Undecided)
        emit tapped();
    else if (drag == Drag::Pager)
        settle();
}

void GalleryView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units, so two notches up zoom by 1.2 * 1.2 = 1.44, and a finer device
    // gives fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setScale(m_scale * std::pow(1.2, steps), event->position());
    event->accept();
}

void GalleryView::keyPressEvent(QKeyEvent* event) {
    const int here = int(std::lround(m_position));
    if (event->key() == Qt::Key_Left)
        animateTo(here - 1);
    else if (event->key() == Qt::Key_Right)
        animateTo(here + 1);
    else
        QWidget::keyPressEvent(event);
}

bool GalleryView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change relative to the current scale: 0.1 at scale 2 gives
            // 2.2.
            setScale(m_scale * (1 + gesture->value()), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}
