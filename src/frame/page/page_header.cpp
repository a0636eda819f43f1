/*
 * Lays out a row at the bottom of a fixed-height header and paints the background and line behind
 * it. The leading and right views sit in slots that can be exchanged, while relayout is the one
 * place where the header's scaled sizes are set. It has to be called again after each scale
 * change, since the header does not follow the scaler by itself.
 */
#include "page/page_header.h"

#include "overlays/local_png.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "widgets/elided_label.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

PageHeader::PageHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new QWidget(this);
    m_row = new QHBoxLayout(m_bar);
    m_row->setSpacing(0);
    m_title = new ElidedLabel(QString(), m_bar);
    m_emptyRight = new QWidget(m_bar);
    // leading, title, gap, right
    m_row->addWidget(m_title, 1);
    // Only reserves the spacer; relayout gives it its width.
    m_row->addSpacing(0);
    m_row->addWidget(m_emptyRight);
    // The stretch pushes the row down and leaves the status bar's height free above it.
    column->addStretch(1);
    column->addWidget(m_bar);
    relayout();
}

QWidget* PageHeader::backArrow(double areaWidth, double areaHeight, std::function<void()> onTap) {
    auto* area = new TapBox(std::move(onTap));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* arrow = new LocalPNG(QStringLiteral("ov_nav_back"), w(17), w(17));
    layout->addWidget(arrow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    // Kept by its bar across builds: it follows the scale by itself.
    ScreenScaler::follow(area, [area, arrow, areaWidth, areaHeight] {
        area->setFixedSize(wi(areaWidth), wi(areaHeight));
        arrow->setBoxSize(w(17), w(17));
    });
    return area;
}

void PageHeader::replace(QPointer<QWidget>& slot, QWidget* next, int index) {
    // Passing the view that already stands there must not delete it.
    if (slot == next)
        return;
    if (slot) {
        m_row->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = next;
    if (next) {
        next->setParent(m_bar);
        m_row->insertWidget(index, next);
        next->show();
    }
}

void PageHeader::setLeading(QWidget* leading) {
    replace(m_leading, leading, 0);
}

void PageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

QString PageHeader::title() const {
    return m_title->text();
}

void PageHeader::setRight(QWidget* right) {
    replace(m_right, right, m_row->count());
    // The empty box holds the right end only while there is no view; hidden, it takes no room in
    // the row.
    m_emptyRight->setVisible(!m_right);
}

void PageHeader::setLineColor(std::optional<QColor> color) {
    m_lineColor = color;
    // The line changes the row's bottom margin, so a repaint alone would not do.
    relayout();
}

void PageHeader::setBackground(const QColor& color) {
    m_background = color;
    update();
}

void PageHeader::relayout() {
    const int side = wi(13);
    // The margin keeps the row's views off the line, which is at least one pixel thick.
    m_row->setContentsMargins(side, 0, side, m_lineColor ? std::max(1, wi(1)) : 0);
    // Counted from the title, because a leading view shifts the items: the gap is at 1 without one
    // and at 2 with one.
    const int gapIndex = m_row->indexOf(m_title) + 1;
    if (auto* gap = m_row->itemAt(gapIndex); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(wi(10), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_emptyRight->setFixedSize(wi(20), wi(20));
    m_title->setTextStyle(StyleTheme::nav_title_font.now());
    m_bar->setFixedHeight(wi(44));
    // With a row of 44 pixels and a top height of 20 the header is 64 high.
    setFixedHeight(wi(44) + int(std::lround(StyleTheme::topHeight())));
    // A spacer's new size takes effect only once its layout is invalidated.
    m_row->invalidate();
    update();
}

void PageHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (m_lineColor) {
        const double line = std::max(1.0, w(1));
        painter.fillRect(QRectF(0, height() - line, width(), line), *m_lineColor);
    }
}
