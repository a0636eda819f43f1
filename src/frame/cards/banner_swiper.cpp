/*
 * Shows a list of pictures as pages and slides between them by timer or by drag. The position has
 * two parts: `m_current`, the page to rest on, and `m_offset`, the distance in pages still to
 * travel. A step changes both by the same amount, so nothing jumps on screen, and the animation
 * then brings the offset back to 0. Painting puts the page k steps from the current one at k +
 * `m_offset` page widths. A press resets the drag state, which the move handler sets and the
 * release handler reads to tell a slide from a click.
 */
#include "cards/banner_swiper.h"

#include "cards/card_picture.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using DesktopExtension::w;

BannerSwiper::BannerSwiper(Mode mode, const Json& items, bool autoplay, double radius, double ratio,
                           double width, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_items(items.is_array() ? items : Json::array()),
      m_radius(radius) {
    // With width 600 and ratio 0.5 a Plain banner is 300 high and a Scaled one 186.
    const double height = mode == Mode::Plain ? width * ratio : width * ratio * 0.62;
    setFixedSize(qRound(width), qRound(height));
    setCursor(Qt::PointingHandCursor);
    m_move.setDuration(kMoveMs);
    m_move.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toDouble();
        update();
    });
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Scrolled out of sight (or under another page) it waits where it is: an unseen slide
        // would only keep the interface thread awake.
        if (!visibleRegion().isEmpty())
            next();
    });
    // Plain pages whatever `autoplay` says; only Scaled obeys it. A single picture starts no timer
    // in either mode.
    const bool pages = mode == Mode::Plain ? count() >= 2 : autoplay && count() >= 2;
    if (pages)
        m_timer.start();
}

QRectF BannerSwiper::pageArea() const {
    if (m_mode == Mode::Plain)
        return rect();
    // Dividing by 0.62 undoes the constructor's factor: a Scaled height of 186 gives 300 back, and
    // 0.6 of that makes pages 180 high with 3 pixels above and below.
    const double inner = height() / 0.62 * 0.6;
    return QRectF(0, (height() - inner) / 2, width(), inner);
}

double BannerSwiper::pageWidth() const {
    return m_mode == Mode::Plain ? width() : width() / 2.0;
}

void BannerSwiper::next() {
    moveBy(1);
}

void BannerSwiper::moveBy(int step) {
    if (count() == 0)
        return;
    // C++ keeps the sign in %, so n is added before the second %: from page 0 of 3, step -1 gives
    // -1, then 2.
    const int n = count();
    // The offset is in pages; the animation brings the new current page from `step` to 0.
    m_current = ((m_current + step) % n + n) % n;
    m_move.stop();
    // Starting from the present offset keeps a slide that is still running smooth: at offset 0.4 a
    // step of 1 starts from 1.4, which leaves the page that was current at 0.4.
    m_move.setStartValue(m_offset + step);
    m_move.setEndValue(0.0);
    m_move.start();
}

void BannerSwiper::stopAutoplay() {
    m_timer.stop();
}

void BannerSwiper::paintMarks(QPainter& painter, const QRectF& area) {
    const double markW = w(9), markH = w(3), gap = w(5);
    // A gap is counted after the last mark too, so in Plain the marks end 10 pixels plus one gap
    // short of the right edge.
    const double total = count() * (markW + gap);
    double x = 0, y = 0;
    if (m_mode == Mode::Plain) {
        x = area.right() - 10 - total;
        y = area.bottom() - 10 - markH;
    } else {
        x = area.center().x() - total / 2;
        y = area.bottom() + (height() - area.bottom() - markH) / 2;
        // The strip under the pages can be lower than a mark; this keeps the marks inside the
        // widget.
        y = qMin(y, height() - markH);
    }
    for (int i = 0; i < count(); ++i) {
        painter.fillRect(
            QRectF(x, y, markW, markH),
            QColor::fromRgba(i == m_current ? StyleTheme::red246Color : StyleTheme::gray102Color));
        x += markW + gap;
    }
}

void BannerSwiper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CardPicture::ForWidget pictures(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = pageArea();
    const int n = count();
    if (m_mode == Mode::Plain) {
        QPainterPath clip;
        clip.addRoundedRect(rect(), m_radius, m_radius);
        p.setClipPath(clip);
        p.fillRect(rect(), QColor::fromRgba(StyleTheme::gray204Color));
        // One neighbour on either side is tried and those out of view are skipped. With two items
        // both neighbours are the same picture, so a slide either way has something to show.
        for (int k = -1; k <= 1 && n > 0; ++k) {
            const int i = ((m_current + k) % n + n) % n;
            const QRectF page = area.translated((k + m_offset) * area.width(), 0);
            if (page.intersects(area))
                CardPicture::paint(p, page, Utils::getPICURL(m_items[size_t(i)]), 0);
        }
        if (n > 0)
            paintMarks(p, area);
        return;
    }
    const double pw = pageWidth();
    const double centre = area.center().x();
    // Half-width pages leave room for one neighbour on each side at rest; the places at -2 and 2
    // fill the edge during a slide. At offset 1, page -2 stands where -1 rests.
    for (int k = -2; k <= 2 && n > 0; ++k) {
        // A lone picture is not repeated beside itself.
        if (n < 2 && k != 0)
            continue;
        const int i = ((m_current + k) % n + n) % n;
        const double pos = k + m_offset;
        // Halfway to the neighbour's place (0.5) a page has scale 0.9 and opacity 0.75; from one
        // full page on it stays at 0.8 and 0.5.
        const double distance = qMin(1.0, std::abs(pos));
        const double scale = 1.0 - 0.2 * distance;
        p.save();
        p.setOpacity(1.0 - 0.5 * distance);
        const QRectF cell(centre - pw / 2 + pos * pw, area.top(), pw, area.height());
        // Moving the origin to the cell's centre and back makes the page shrink towards its own
        // middle and not towards the widget's corner.
        p.translate(cell.center());
        p.scale(scale, scale);
        p.translate(-cell.center());
        const QRectF card = cell.adjusted(w(10), w(10), -w(10), -w(10));
        // Four faint layers, widest first, overlap into a shadow that darkens towards the card;
        // the 2 pixels added to top and bottom shift it down.
        for (int s = 4; s >= 1; --s) {
            QPainterPath shadow;
            shadow.addRoundedRect(card.adjusted(-s * 1.5, -s * 1.5 + 2, s * 1.5, s * 1.5 + 2),
                                  w(3) + s, w(3) + s);
            p.fillPath(shadow, QColor(0xCC, 0xCC, 0xCC, 28));
        }
        QPainterPath white;
        white.addRoundedRect(card, w(3), w(3));
        p.fillPath(white, Qt::white);
        CardPicture::paint(p, card, Utils::getPICURL(m_items[size_t(i)]), w(3));
        p.restore();
    }
    if (n > 0)
        paintMarks(p, area);
}

void BannerSwiper::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    m_dragged = false;
    m_pressX = event->position().x();
}

void BannerSwiper::mouseMoveEvent(QMouseEvent* event) {
    // With fewer than two pictures no drag begins, so the release still counts as a click.
    if (!m_pressed || count() < 2)
        return;
    const double dx = event->position().x() - m_pressX;
    // Moves of up to 6 pixels are left to the click. Once past that, `m_dragged` stays set until
    // the next press, so going back to the start does not turn the drag into a click.
    if (std::abs(dx) > 6) {
        m_dragged = true;
        stopAutoplay();
        m_move.stop();
        // A drag reaches one page at most in either direction.
        m_offset = qBound(-1.0, dx / pageWidth(), 1.0);
        update();
    }
}

void BannerSwiper::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_dragged) {
        // A drag to the left past a fifth of a page goes to the next picture, to the right to the
        // previous one. Released at -0.3, the step is 1 and the slide runs from 0.7 to 0; a
        // shorter drag slides back to the same page.
        const int step = m_offset < -0.2 ? 1 : (m_offset > 0.2 ? -1 : 0);
        if (step != 0) {
            const double from = m_offset;
            m_current = ((m_current + step) % count() + count()) % count();
            m_move.stop();
            m_move.setStartValue(from + step);
        } else {
            m_move.setStartValue(m_offset);
        }
        m_move.setEndValue(0.0);
        m_move.start();
        return;
    }
    if (count() == 0 || !rect().contains(event->position().toPoint()))
        return;
    int index = m_current;
    if (m_mode == Mode::Scaled && count() >= 2) {
        // In Scaled the click is matched to the page under it, measured from the middle: at width
        // 600 pages are 300 wide, so a click at 100 gives -200, beyond -150, and opens the
        // previous picture.
        const double x = event->position().x() - width() / 2.0;
        if (x < -pageWidth() / 2)
            index = (m_current - 1 + count()) % count();
        else if (x > pageWidth() / 2)
            index = (m_current + 1) % count();
    }
    if (Utils::unFocusNode(this))
        Utils::openRoute(this, m_items[size_t(index)]);
}
