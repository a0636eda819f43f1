#include "images/netimage_tool.h"

#include "images/image_cache.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

constexpr int kFrameMs = 16;
constexpr int kShimmerPeriodMs = 1500;
constexpr int kSpinnerPeriodMs = 1000;
constexpr QRgb kShimmerHighlight = 0x7FCCCCCC;

// One timer drives every placeholder animation. Each tick redraws every other placeholder, so a
// screenful of them costs half a frame's drawing at a time and each still moves 30 times a
// second.
class PlaceholderTicker : public QObject {
public:
    static PlaceholderTicker& instance() {
        static auto* ticker = new PlaceholderTicker;
        return *ticker;
    }
    void add(QWidget* view) {
        m_views.insert(view);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void remove(QWidget* view) {
        m_views.remove(view);
        if (m_views.isEmpty())
            m_timer.stop();
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    PlaceholderTicker() {
        m_clock.start();
        m_timer.setInterval(kFrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_tick;
            int i = 0;
            for (QWidget* view : std::as_const(m_views)) {
                if ((i++ + m_tick) % 2 == 0 && view->isVisible())
                    view->update();
            }
        });
    }
    QSet<QWidget*> m_views;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_tick = 0;
};

// The highlight band of the shimmer at one size, made once: a plain copy per frame is all the
// animation costs, where a gradient fill per view and frame would not fit the frame budget.
const QImage& shimmerBand(int width, int height) {
    static QHash<quint64, QImage> bands;
    const quint64 key = (quint64(quint32(width)) << 32) | quint32(height);
    auto it = bands.find(key);
    if (it != bands.end())
        return *it;
    const QColor base = QColor::fromRgba(StyleTheme::gray204Color);
    // The highlight is half-transparent grey over the white box underneath.
    const QColor light = QColor::fromRgba(kShimmerHighlight);
    const QColor onWhite(255 - (255 - light.red()) * light.alpha() / 255,
                         255 - (255 - light.green()) * light.alpha() / 255,
                         255 - (255 - light.blue()) * light.alpha() / 255);
    QImage band(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    QPainter p(&band);
    QLinearGradient gradient(0, 0, band.width(), 0);
    gradient.setColorAt(0, base);
    gradient.setColorAt(0.5, onWhite);
    gradient.setColorAt(1, base);
    p.fillRect(band.rect(), gradient);
    p.end();
    return *bands.insert(key, band);
}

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

void drawShimmer(QPainter& p, const QRectF& box, double radius, qint64 now) {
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
    p.drawImage(visible.topLeft(), shimmerBand(band, strip.height()),
                QRect(visible.left() - strip.left(), 0, visible.width(), visible.height()));
}

void drawSpinner(QPainter& p, const QRectF& area, qint64 now) {
    const double side = w(20);
    const QRectF box(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(StyleTheme::gray77Color), 2);
    p.setPen(pen);
    const int angle = int(360 * (now % kSpinnerPeriodMs) / kSpinnerPeriodMs);
    p.drawArc(box.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
}

} // namespace

NetImageTool::NetImageTool(const QString& url, double width, double height, BoxFit fit,
                           double radius, QWidget* parent)
    : QWidget(parent), m_provider(url, this), m_fit(fit), m_radius(radius) {
    setBoxSize(width, height);
    if (!url.isEmpty())
        setAnimating(true);
}

NetImageTool::~NetImageTool() {
    PlaceholderTicker::instance().remove(this);
    if (m_ticket)
        NetworkImageCRP::cancel(m_ticket);
}

void NetImageTool::setBoxSize(double width, double height) {
    m_width = width;
    m_height = height;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (width > 0)
        setFixedWidth(std::max(0, px(width)));
    if (height > 0)
        setFixedHeight(std::max(0, px(height)));
    QSizePolicy policy(width > 0 ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       height > 0 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void NetImageTool::setRadius(double radius) {
    m_radius = radius;
    update();
}

void NetImageTool::setUrl(const QString& url) {
    if (url == m_provider.url())
        return;
    if (m_ticket)
        NetworkImageCRP::cancel(m_ticket);
    m_ticket = 0;
    m_requested = false;
    m_provider = NetworkImageCRP(url, this);
    if (url.isEmpty()) {
        m_image = QImage();
        m_shown = QImage();
        setAnimating(false);
    } else if (m_image.isNull()) {
        setAnimating(true);
    }
    updateGeometry();
    update();
    if (isVisible())
        resolve();
}

void NetImageTool::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    resolve();
}

void NetImageTool::resolve() {
    if (m_requested || m_provider.url().isEmpty())
        return;
    const QImage held = m_provider.cachedImage();
    if (!held.isNull()) {
        m_requested = true;
        received(m_provider.url(), held);
        return;
    }
    if (!isVisible())
        return;
    if (!m_provider.isLoading() && m_provider.deferLoading()) {
        // Checked again at the next frame, for as long as the list flies past.
        if (!m_deferred) {
            m_deferred = true;
            QTimer::singleShot(kFrameMs, this, [this] {
                m_deferred = false;
                resolve();
            });
        }
        return;
    }
    m_requested = true;
    const QString url = m_provider.url();
    m_ticket = m_provider.load(this, [this, url](const QImage& image) {
        m_ticket = 0;
        received(url, image);
    });
}

void NetImageTool::received(const QString& url, const QImage& image) {
    if (url != m_provider.url() || image.isNull())
        return;
    m_image = image;
    m_imageUrl = url;
    setAnimating(false);
    if (hasHeightForWidth())
        updateGeometry();
    update();
    emit imageShown();
}

void NetImageTool::setAnimating(bool on) {
    if (on)
        PlaceholderTicker::instance().add(this);
    else
        PlaceholderTicker::instance().remove(this);
}

bool NetImageTool::hasHeightForWidth() const {
    return m_fit != BoxFit::Cover && m_height <= 0;
}

int NetImageTool::heightForWidth(int width) const {
    if (m_image.isNull() || m_image.width() <= 0)
        return m_fit == BoxFit::Contain ? px(w(46)) : 0;
    const int boxWidth = std::min(width, m_image.width());
    return px(double(boxWidth) * m_image.height() / m_image.width());
}

QSize NetImageTool::sizeHint() const {
    QSize hint(std::max(0, px(m_width)), std::max(0, px(m_height)));
    if (m_image.isNull()) {
        // The spinner of the fit contain keeps 13 units of space on every side.
        if (m_fit == BoxFit::Contain) {
            if (m_width <= 0)
                hint.setWidth(px(w(46)));
            if (m_height <= 0)
                hint.setHeight(px(w(46)));
        }
        return hint;
    }
    if (m_width <= 0)
        hint.setWidth(m_image.width());
    if (m_height <= 0)
        hint.setHeight(m_fit == BoxFit::Cover ? m_image.height() : heightForWidth(hint.width()));
    return hint;
}

QRectF NetImageTool::pictureBox() const {
    if (m_fit == BoxFit::Cover || m_image.isNull() || m_image.width() <= 0)
        return QRectF(rect());
    // Never wider than the picture itself, and as high as its proportions ask.
    const double boxWidth = std::min<double>(width(), m_image.width());
    return QRectF(0, 0, boxWidth, boxWidth * m_image.height() / m_image.width());
}

void NetImageTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area(rect());
    if (m_provider.url().isEmpty() && m_image.isNull()) {
        fillBox(p, area, QColor::fromRgba(StyleTheme::gray204Color), m_radius);
        return;
    }
    if (!m_image.isNull()) {
        // The picture is drawn from a copy made on a worker for this very box, corners
        // included; until it is there, the copy of a previous size or address stands in.
        const QRectF box = pictureBox();
        const double ratio = devicePixelRatioF();
        const QSize pixels = (box.size() * ratio).toSize();
        const QImage copy =
            ImageCache::instance().fitted(m_imageUrl, m_image, pixels, m_fit, m_radius * ratio,
                                          ratio, this, [this](const QImage&) { update(); });
        if (!copy.isNull()) {
            m_shown = copy;
            p.drawImage(box.topLeft(), copy);
            return;
        }
        if (!m_shown.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(box, m_shown);
            return;
        }
    }
    const qint64 now = PlaceholderTicker::instance().now();
    if (m_fit == BoxFit::Contain)
        drawSpinner(p, area, now);
    else
        drawShimmer(p, area, m_radius, now);
}
