#include "images/loading_placeholder.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kShimmerPeriodMs = 1500;
constexpr int kSpinnerPeriodMs = 1000;
// The placeholders move 30 times a second.
constexpr int kAnimationFrameMs = 33;
constexpr QRgb kShimmerHighlight = 0x7FCCCCCC;
// Bands of this many widths are kept; a list has a handful.
constexpr int kMaxBands = 64;
constexpr int kBandRows = 32;

QElapsedTimer& placeholderClock() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// The highlight band of the shimmer at one width, made once: plain copies per frame are all the
// animation costs, where a gradient fill per picture and frame would not fit the frame budget.
// Every row of the band is the same, so a strip of `kBandRows` rows is kept and copied down the
// box: a whole band of a large picture's box took as many bytes as a decoded picture, and a
// texture fill from a single row cost a grid of loading covers several milliseconds a frame.
const QImage& shimmerBand(int width) {
    static QHash<int, QImage> bands;
    const int key = width;
    auto it = bands.find(key);
    if (it != bands.end())
        return *it;
    if (bands.size() >= kMaxBands)
        bands.clear();
    const QColor base = QColor::fromRgba(StyleTheme::gray204Color);
    // The highlight is half-transparent grey over the white box underneath.
    const QColor light = QColor::fromRgba(kShimmerHighlight);
    const QColor onWhite(255 - (255 - light.red()) * light.alpha() / 255,
                         255 - (255 - light.green()) * light.alpha() / 255,
                         255 - (255 - light.blue()) * light.alpha() / 255);
    QImage band(std::max(1, width), kBandRows, QImage::Format_RGB32);
    QPainter p(&band);
    QLinearGradient gradient(0, 0, band.width(), 0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.5, onWhite);
    gradient.setColorAt(1, base);
    p.fillRect(band.rect(), gradient);
    p.end();
    return *bands.insert(key, band);
}

// The regions asked for, drawn again at the next frame.
class Animator : public QObject {
public:
    static Animator& instance() {
        static auto* animator = new Animator;
        return *animator;
    }
    void request(QWidget* widget, const QRect& rect) {
        Entry& entry = m_pending[widget];
        if (entry.widget != widget) {
            // A widget gone and another made at its address: start afresh.
            entry.widget = widget;
            entry.region = QRegion();
        }
        entry.region += rect;
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRegion region;
    };
    Animator() {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kAnimationFrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto pending = std::exchange(m_pending, {});
            for (const Entry& entry : pending) {
                if (entry.widget && entry.widget->isVisible())
                    entry.widget->update(entry.region);
            }
        });
    }
    QHash<QWidget*, Entry> m_pending;
    QTimer m_timer;
};

} // namespace

namespace LoadingPlaceholder {

void fillBox(QPainter& p, const QRectF& box, const QColor& color, double radius) {
    if (radius <= 0) {
        p.fillRect(box, color);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

qint64 now() {
    return placeholderClock().elapsed();
}

void paint(QPainter& painter, const QRectF& box, BoxFit fit, double radius, qint64 now) {
    if (fit == BoxFit::Contain)
        paintSpinner(painter, box, now);
    else
        paintShimmer(painter, box, radius, now);
}

void paintShimmer(QPainter& p, const QRectF& box, double radius, qint64 now) {
    // The band sweeps from beyond the left edge to beyond the right edge; it keeps clear of the
    // rows of the rounded corners, which stay in the base colour.
    fillBox(p, box, QColor::fromRgba(StyleTheme::gray204Color), radius);
    const double phase = double(now % kShimmerPeriodMs) / kShimmerPeriodMs;
    const int band = std::max(1, int(box.width() / 2));
    const double x = box.left() - band + phase * (box.width() + band);
    const int inset = int(std::ceil(radius));
    const QRect strip = QRect(int(x), int(box.top()) + inset, band, int(box.height()) - 2 * inset);
    const QRect visible = strip.intersected(box.toAlignedRect());
    if (visible.isEmpty())
        return;
    const QImage& rows = shimmerBand(band);
    const int left = visible.left() - strip.left();
    for (int y = visible.top(); y <= visible.bottom(); y += kBandRows) {
        const int height = std::min(kBandRows, visible.bottom() + 1 - y);
        p.drawImage(QPoint(visible.left(), y), rows, QRect(left, 0, visible.width(), height));
    }
}

void paintSpinner(QPainter& p, const QRectF& area, qint64 now) {
    const double side = DesktopExtension::w(20);
    const QRectF box(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(StyleTheme::gray77Color), 2));
    p.setBrush(Qt::NoBrush);
    const int angle = int(360 * (now % kSpinnerPeriodMs) / kSpinnerPeriodMs);
    p.drawArc(box.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
    p.restore();
}

void animate(QWidget* widget, const QRect& rect) {
    if (widget && !rect.isEmpty())
        Animator::instance().request(widget, rect);
}

} // namespace LoadingPlaceholder
