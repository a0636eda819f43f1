#include "views/refresh_list_view.h"

#include <QScrollBar>

#include <algorithm>

namespace {

// Rows laid out per pass: the first screenful is drawn before the rest are measured.
constexpr int kLayoutBatch = 100;

} // namespace

RefreshListView::RefreshListView(QWidget* parent) : QListView(parent) {
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(NoFrame);
    setResizeMode(Adjust);
    setLayoutMode(Batched);
    setBatchSize(kLayoutBatch);
    setUniformItemSizes(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
}

void RefreshListView::setFooterExtent(int extent) {
    m_footerExtent = std::max(0, extent);
    updateGeometries();
}

int RefreshListView::contentBottom() const {
    // The laid-out rows; with batched layout the rest join as their batches are measured.
    return contentsSize().height() - verticalOffset();
}

void RefreshListView::updateGeometries() {
    QListView::updateGeometries();
    if (m_footerExtent > 0) {
        QScrollBar* bar = verticalScrollBar();
        const int max =
            std::max(0, contentsSize().height() + m_footerExtent - viewport()->height());
        bar->setRange(0, max);
        bar->setPageStep(viewport()->height());
    }
    emit contentMoved();
}

void RefreshListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    emit contentMoved();
}
