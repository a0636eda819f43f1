/*
 * Shows one network picture as a widget and asks for it at the size the box really has. Showing,
 * resizing and a change of address lead to resolve(), which works out the wanted shape, tries the
 * cache, and otherwise starts a load whose result comes back through received(). The address and
 * shape asked for last are remembered, both to avoid asking twice and to drop late answers. Until
 * a picture is there, a shared ticker keeps the placeholder moving; a picture for an earlier size
 * or address stays on screen, scaled, while the next one loads.
 */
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
// How long a box must keep its size before its picture is decoded for it.
constexpr int kSettleMs = 100;

// One timer drives every placeholder animation. Each tick redraws every other placeholder, so a
// screenful of them costs half a frame's drawing at a time and each still moves 30 times a
// second.
class PlaceholderTicker : public QObject {
public:
    // Allocated once and not deleted, so a widget destroyed late at exit can still call remove().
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
                // Odd ticks reach positions 1, 3, 5 and even ticks 0, 2, 4. Hidden views stay
                // listed and move again once shown.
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
    // The ticker holds plain pointers, so the widget must be taken out before it is gone.
    PlaceholderTicker::instance().remove(this);
    if (m_ticket)
        NetworkImageCRP::cancel(m_ticket);
}

void NetImageTool::setBoxSize(double width, double height) {
    m_width = width;
    m_height = height;
    // setFixedWidth() and setFixedHeight() pin both minimum and maximum, so the old limits are
    // lifted first; otherwise a side changed to 0 would stay at its former size.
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
    // Switching from one address to another and back while hidden would otherwise find the first
    // as already asked for, although its load was cancelled, and resolve() would do nothing.
    m_askedUrl.clear();
    m_provider = NetworkImageCRP(url, this);
    if (url.isEmpty()) {
        m_image = QImage();
        m_sourceSize = QSize();
        m_imageUrl.clear();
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

void NetImageTool::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A box that grows or shrinks asks for its picture at its new size, once it has settled;
    // meanwhile the picture it has is drawn scaled.
    if (!isVisible())
        return;
    if (m_image.isNull()) {
        resolve();
        return;
    }
    if (!m_settle) {
        m_settle = new QTimer(this);
        m_settle->setSingleShot(true);
        m_settle->setInterval(kSettleMs);
        connect(m_settle, &QTimer::timeout, this, &NetImageTool::resolve);
    }
    // Each start begins the wait anew, so a run of resizes ends in one request, 100 ms after the
    // last.
    m_settle->start();
}

// For a 100x50 box at ratio 1.5, cover asks for 150x75 pixels; the other fits ask for 150x0, with
// the height left open for the picture's proportions.
std::optional<ImageShape> NetImageTool::wantedShape() const {
    const double ratio = devicePixelRatioF();
    ImageShape shape;
    shape.fit = m_fit;
    shape.radius = m_radius * ratio;
    shape.ratio = ratio;
    if (m_fit == BoxFit::Cover)
        shape.pixels = (QSizeF(size()) * ratio).toSize();
    else
        shape.pixels = QSize(int(std::lround(width() * ratio)), 0);
    if (shape.pixels.width() <= 0 || (m_fit == BoxFit::Cover && shape.pixels.height() <= 0))
        return std::nullopt;
    return shape;
}

// The order of the checks matters: the cache is tried before visibility and scrolling are looked
// at, so a decoded picture appears even while the list flies past. The request is recorded only
// when it is answered or about to start, so a return in between leaves it open for the next call.
void NetImageTool::resolve() {
    const QString url = m_provider.url();
    if (url.isEmpty())
        return;
    const std::optional<ImageShape> shape = wantedShape();
    if (!shape || (m_askedUrl == url && m_asked == *shape))
        return;
    const QImage held = m_provider.cachedImage(*shape);
    if (!held.isNull()) {
        if (m_ticket)
            NetworkImageCRP::cancel(std::exchange(m_ticket, 0));
        m_asked = *shape;
        m_askedUrl = url;
        received(url, *shape, held);
        return;
    }
    if (!isVisible())
        return;
    if (!m_provider.isLoading() && m_provider.deferLoading()) {
        // Checked again at the next frame, for as long as the list flies past.
        if (!m_deferred) {
            // The flag keeps a single check pending, however often resolve() is called meanwhile.
            m_deferred = true;
            QTimer::singleShot(kFrameMs, this, [this] {
                m_deferred = false;
                resolve();
            });
        }
        return;
    }
    if (m_ticket)
        NetworkImageCRP::cancel(std::exchange(m_ticket, 0));
    // Recorded before load(), as the callback may run inside it and received() compares with
    // m_asked. The record also stays after a failure, so the same address and shape are not asked
    // for again.
    m_asked = *shape;
    m_askedUrl = url;
    const ImageShape asked = *shape;
    m_ticket = m_provider.load(
        this,
        [this, url, asked](const QImage& image) {
            m_ticket = 0;
            received(url, asked, image);
        },
        asked);
}

// An answer counts only if its address and shape are still the ones wanted; a box that has asked
// for another size since then waits for that one.
void NetImageTool::received(const QString& url, const ImageShape& shape, const QImage& image) {
    if (url != m_provider.url() || image.isNull() || !(shape == m_asked))
        return;
    // True for a new address too, but not for the same picture decoded at another size, so a mere
    // resize does not emit imageShown again.
    const bool first = m_image.isNull() || m_imageUrl != url;
    m_image = image;
    m_imageUrl = url;
    // The image was decoded for the box, so the picture's own size, which the layout needs, comes
    // from the cache.
    const QSize source = ImageCache::instance().sourceSize(url);
    m_sourceSize = source.isValid() ? source : image.size();
    setAnimating(false);
    if (hasHeightForWidth() || first)
        updateGeometry();
    update();
    if (first)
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

// The picture is not enlarged past its own width: with a source of 800x400, a width of 400 gives
// 200 and a width of 1000 gives 400, before px().
int NetImageTool::heightForWidth(int width) const {
    if (m_sourceSize.isEmpty())
        return m_fit == BoxFit::Contain ? px(w(46)) : 0;
    const int boxWidth = std::min(width, m_sourceSize.width());
    return px(double(boxWidth) * m_sourceSize.height() / m_sourceSize.width());
}

// Sides given to setBoxSize() win; open ones follow the source size once it is known.
QSize NetImageTool::sizeHint() const {
    QSize hint(std::max(0, px(m_width)), std::max(0, px(m_height)));
    if (m_sourceSize.isEmpty()) {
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
        hint.setWidth(m_sourceSize.width());
    if (m_height <= 0)
        hint.setHeight(m_fit == BoxFit::Cover ? m_sourceSize.height()
                                              : heightForWidth(hint.width()));
    return hint;
}

QRectF NetImageTool::pictureBox() const {
    if (m_fit == BoxFit::Cover || m_sourceSize.isEmpty())
        return QRectF(rect());
    // Never wider than the picture itself, and as high as its proportions ask.
    const double boxWidth = std::min<double>(width(), m_sourceSize.width());
    return QRectF(0, 0, boxWidth, boxWidth * m_sourceSize.height() / m_sourceSize.width());
}

void NetImageTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area(rect());
    if (m_provider.url().isEmpty() && m_image.isNull()) {
        LoadingPlaceholder::fillBox(p, area, QColor::fromRgba(StyleTheme::gray204Color), m_radius);
        return;
    }
    if (!m_image.isNull()) {
        // The picture was decoded for this very box, corners included, and is drawn as it is;
        // the one of a previous size or address stands in, scaled, until the new one is there.
        const QRectF box = pictureBox();
        const QSize pixels = (box.size() * devicePixelRatioF()).toSize();
        if (m_image.size() == pixels) {
            p.drawImage(box.topLeft(), m_image);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(box, m_image);
        }
        return;
    }
    LoadingPlaceholder::paint(p, area, m_fit, m_radius, LoadingPlaceholder::now());
}
