#include "images/netimage_tool.h"

#include "images/image_cache.h"
#include "images/loading_placeholder.h"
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

private:
    PlaceholderTicker() {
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
    int m_tick = 0;
};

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
        LoadingPlaceholder::fillBox(p, area, QColor::fromRgba(StyleTheme::gray204Color), m_radius);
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
    LoadingPlaceholder::paint(p, area, m_fit, m_radius, LoadingPlaceholder::now());
}
