/*
 * Covers a widget with a blurred, dimmed picture of itself, some text lines and a painted button.
 * Changes beneath, resizes and shows mark the picture stale and queue one refresh; the refresh
 * grabs the source on the GUI thread, blurs the image on a worker and hands the result back to be
 * painted. Flags keep the overlay's own grabs and repaints from counting as changes, and a
 * generation number drops answers that a later grab has overtaken. Mouse and wheel events stop
 * here, and a completed left tap opens the route.
 */
#include "home/secret_overlay.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kLineGap = 10;
constexpr double kButtonGap = 20;
constexpr double kButtonWidth = 160;
constexpr double kButtonHeight = 32;

// One box blur of `radius` along each of `lines` lines of `length` premultiplied pixels, which
// lie `along` apart, the lines `across` apart (rows: 1 and the row length; columns: the other
// way round); the pixels past the ends are taken as the ends' own.
void boxPass(std::vector<quint32>& pixels, int lines, int length, int along, int across,
             int radius) {
    // The line is copied out first because results are written back in place, and the window still
    // needs the old values behind it.
    std::vector<quint32> line(static_cast<size_t>(length));
    const int width = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        quint32* first = pixels.data() + size_t(l) * size_t(across);
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[size_t(i) * size_t(along)];
        // Each 8-bit channel is averaged on its own. As the pixels are premultiplied, transparent
        // ones add no colour of their own to their neighbours.
        for (int shift = 0; shift < 32; shift += 8) {
            const auto at = [&](int i) {
                return int((line[size_t(std::clamp(i, 0, length - 1))] >> shift) & 0xFF);
            };
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += at(i);
            // The sum slides one pixel per step, so the cost does not grow with the radius. With
            // radius 1, the values 0, 0, 9 give sums of 0, 9 and 18 (the last 9 counts twice past
            // the end) and, rounded over a width of 3, become 0, 3 and 6.
            for (int i = 0; i < length; ++i) {
                quint32& out = first[size_t(i) * size_t(along)];
                out = (out & ~(0xFFu << shift)) | (quint32((sum + width / 2) / width) << shift);
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
    }
}

} // namespace

// A box of width n has variance (n² - 1) / 12, so three of them match `sigma` when n = sqrt(4
// sigma² + 1), and the radius is (n - 1) / 2. For sigma 12, n is about 24.02 and the radius 11.51,
// rounded to 12. An empty image or a sigma of 0 or less comes back converted but not blurred.
QImage SecretOverlay::blurred(const QImage& image, double sigma) {
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width(), height = source.height();
    if (width == 0 || height == 0 || sigma <= 0)
        return source;
    // Three boxes of this width make a Gaussian of `sigma`.
    const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    // The rows are packed without padding, so that `width` is exactly the step from one row to the
    // next in the column pass.
    std::vector<quint32> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const quint32*>(source.constScanLine(y)), width,
                    pixels.data() + size_t(y) * size_t(width));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, height, width, 1, width, radius);
        boxPass(pixels, width, height, width, 1, radius);
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(width), width,
                    reinterpret_cast<quint32*>(out.scanLine(y)));
    // A new QImage starts at ratio 1; without this the picture would be painted too large on a
    // high-density screen.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

// Splitting keeps empty parts and yields at least one line, so the `lines - 1` gaps in the layout
// sums cannot go negative.
SecretOverlay::SecretOverlay(const QString& tips, QWidget* parent)
    : QWidget(parent), m_lines(tips.split(u'#')) {
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::PointingHandCursor);
}

int SecretOverlay::lineHeight() const {
    return QFontMetrics(StyleTheme::font_white_255_14->font()).height();
}

int SecretOverlay::blockTop() const {
    const int lines = int(m_lines.size());
    const int block =
        lines * lineHeight() + (lines - 1) * wi(kLineGap) + wi(kButtonGap) + wi(kButtonHeight);
    return (height() - block) / 2;
}

QRect SecretOverlay::buttonRect() const {
    const int lines = int(m_lines.size());
    const int top = blockTop() + lines * lineHeight() + (lines - 1) * wi(kLineGap) + wi(kButtonGap);
    return QRect((width() - wi(kButtonWidth)) / 2, top, wi(kButtonWidth), wi(kButtonHeight));
}

void SecretOverlay::setBackdrop(QWidget* source) {
    m_source = source;
    // The rows are drawn in the lists' viewports: a paint there is something new beneath.
    if (source) {
        // findChildren leaves out the source itself, so it is checked separately. Only scroll
        // areas that exist at this call are watched.
        QList<QAbstractScrollArea*> areas = source->findChildren<QAbstractScrollArea*>();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(source))
            areas << area;
        for (QAbstractScrollArea* area : areas)
            area->viewport()->installEventFilter(this);
    }
    m_stale = true;
    if (isVisible())
        refreshBackdrop();
}

// Several requests in one turn, such as a show with a resize, end in a single grab. The call is
// queued because the request can come from inside a viewport's paint event, where a grab would
// paint again.
void SecretOverlay::queueRefresh() {
    m_stale = true;
    if (std::exchange(m_refreshQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            // A direct `refreshBackdrop` may have run in the meantime and cleared the flag, in
            // which case a second grab is not needed.
            if (m_stale)
                refreshBackdrop();
        },
        Qt::QueuedConnection);
}

void SecretOverlay::refreshBackdrop() {
    // Returning here leaves `m_stale` set; a hidden overlay gets its picture when `showEvent`
    // queues a refresh.
    if (!m_source || !isVisible() || size().isEmpty())
        return;
    // The grab paints the source's viewports, and those paints pass through `eventFilter`. Without
    // this flag, a direct call while the picture is current would queue another grab.
    m_grabbing = true;
    // The pixmap is turned into a QImage here because pixmaps belong to the GUI thread, while a
    // QImage can go to the worker.
    const QImage shot = m_source->grab().toImage();
    m_grabbing = false;
    m_stale = false;
    const int generation = ++m_generation;
    // The grab is in device pixels, so the scaled design value is multiplied by the pixel ratio:
    // 12 becomes 24 at ratio 2.
    const double sigma = w(kBlurSigma) * shot.devicePixelRatio();
    QPointer<SecretOverlay> self(this);
    auto done = [self, generation](QImage picture) {
        // If grab 2 is taken while grab 1 is still being blurred, the answer to grab 1 carries
        // generation 1 and is dropped. The pointer is tested first, since the overlay may be gone
        // by then.
        if (!self || generation != self->m_generation)
            return;
        self->m_blurred = std::move(picture);
        // The overlay is see-through, so repainting it also repaints what lies beneath.
        // `paintEvent` clears the flag once those paints are over; without it each new picture
        // would ask for the next.
        self->m_selfPaint = true;
        self->update();
    };
    QThreadPool* pool = WorkerPool::instance();
    if (!pool) {
        done(blurred(shot, sigma));
        return;
    }
    // The answer, and the page's guard with it, is handed back whole: the worker neither reads
    // nor copies the guard.
    pool->start([shot, sigma, done = std::move(done)]() mutable {
        QImage picture = blurred(shot, sigma);
        // The application object is the receiver, so `done` runs on the main thread, where widgets
        // may be touched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done = std::move(done), picture = std::move(picture)]() mutable {
                done(std::move(picture));
            },
            Qt::QueuedConnection);
    });
}

bool SecretOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A stale picture is already due to be taken again, so further paints need no work until then.
    if (event->type() == QEvent::Paint && !m_grabbing && !m_selfPaint && !m_stale) {
        // What the viewport's own widgets draw (a carousel turning) stays as it was taken: only
        // the rows drawn anew change the picture.
        QRegion rows = static_cast<QPaintEvent*>(event)->region();
        for (QObject* child : watched->children())
            if (auto* part = qobject_cast<QWidget*>(child); part && part->isVisible())
                rows -= part->geometry();
        if (!rows.isEmpty()) {
            queueRefresh();
        }
    }
    // The paint event is only observed and goes on to the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

void SecretOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    queueRefresh();
}

void SecretOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    queueRefresh();
}

void SecretOverlay::paintEvent(QPaintEvent*) {
    m_selfPaint = false;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The source and the overlay need not be parent and child, so both origins are taken in window
    // coordinates. A source at y 100 under an overlay at y 140 is drawn at -40.
    if (m_source && !m_blurred.isNull())
        p.drawImage(m_source->mapTo(window(), QPoint()) - mapTo(window(), QPoint()), m_blurred);
    p.fillRect(rect(), QColor::fromRgba(StyleTheme::shade128Color));

    const TextStyle& tip = StyleTheme::font_white_255_14;
    p.setFont(tip.font());
    p.setPen(tip.color);
    int y = blockTop();
    for (const QString& line : m_lines) {
        p.drawText(QRect(0, y, width(), lineHeight()), Qt::AlignCenter, line);
        y += lineHeight() + wi(kLineGap);
    }

    const QRect button = buttonRect();
    // Only the colour stops are taken from the theme's gradient; the end points come from the
    // button, so the colours span its width.
    QLinearGradient fill(button.topLeft(), button.topRight());
    const QLinearGradient& red = StyleTheme::gradRed;
    fill.setStops(red.stops());
    QPainterPath pill;
    pill.addRoundedRect(button, button.height() / 2.0, button.height() / 2.0);
    p.fillPath(pill, fill);
    const TextStyle& label = StyleTheme::font_white_255_12;
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(button, Qt::AlignCenter, Utils::txt(QStringLiteral("ljkt")));
}

void SecretOverlay::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SecretOverlay::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

// A tap needs a left press that began here and a left release inside the overlay; moves in between
// do not cancel it. The flag is cleared before the jump, so no press is left pending.
void SecretOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    if (tap)
        Utils::hooks().jumpRoute(this, QString::fromLatin1(kRoute));
}

// By default Qt treats a double click as another press. Overriding that keeps `m_pressed` false
// for the second release, so a double click opens the route once.
void SecretOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void SecretOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}
