#include "lists/refresh_list_view.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Idle measuring runs in slices this long, so that it never holds up a frame.
constexpr qint64 kSliceNs = 2'000'000;
// The first slice waits a frame: the first rows are drawn before the rest are measured.
constexpr int kFirstSliceDelayMs = 16;
constexpr int kFallbackRowHeight = 60;

} // namespace

RefreshListView::RefreshListView(QWidget* parent) : QListView(parent) {
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // Taken by a click, for the keys that scroll; the rows themselves are never current.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    styleScrollBar(verticalScrollBar());
    m_measureTimer.setSingleShot(true);
    connect(&m_measureTimer, &QTimer::timeout, this, &RefreshListView::measureSlice);
}

void RefreshListView::setModel(QAbstractItemModel* newModel) {
    // The same model again (a card delegate attaching itself to the list it was made for) changes
    // nothing: letting go of the model's signals here would leave the view deaf to it, since the
    // base view does not connect them again for a model it already has.
    if (newModel == model())
        return;
    if (QAbstractItemModel* old = model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (newModel) {
        // Rows are gone only after this signal; their places below are measured anew.
        connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int) {
                    if (parent == rootIndex())
                        invalidateFrom(first);
                });
    }
    invalidateFrom(0);
}

void RefreshListView::setHeaderWidget(QWidget* header) {
    if (m_header == header)
        return;
    if (m_header) {
        m_header->removeEventFilter(this);
        m_header->deleteLater();
    }
    m_header = header;
    if (m_header) {
        m_header->setParent(viewport());
        m_header->installEventFilter(this);
        m_header->show();
    }
    placeHeader();
}

void RefreshListView::setRowsBackground(const QColor& colour) {
    m_rowsBackground = colour;
    viewport()->update();
}

void RefreshListView::setBackground(const QColor& colour) {
    const bool opaque = colour.isValid() && colour.alpha() == 255;
    QPalette palette = viewport()->palette();
    if (opaque)
        palette.setColor(viewport()->backgroundRole(), colour);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(opaque);
    viewport()->update();
}

void RefreshListView::placeHeader() {
    int extent = 0;
    if (m_header && lazy()) {
        const int width = viewport()->width();
        extent = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                               : m_header->sizeHint().height();
        extent = std::max(0, extent);
        m_header->setGeometry(0, -verticalOffset(), width, extent);
    }
    if (extent != m_headerExtent) {
        // Rows in view under a header that changes height stay where they are on screen.
        const bool rowsAtTop = m_headerExtent > 0 && verticalOffset() >= m_headerExtent;
        const int delta = extent - m_headerExtent;
        m_headerExtent = extent;
        updateGeometries();
        if (rowsAtTop)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + delta);
        viewport()->update();
    }
}

bool RefreshListView::eventFilter(QObject* watched, QEvent* event) {
    // The header asks for another height when its contents change.
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &RefreshListView::placeHeader, Qt::QueuedConnection);
    return QListView::eventFilter(watched, event);
}

void RefreshListView::setColumns(int columns) {
    m_columns = std::max(1, columns);
    invalidateFrom(0);
}

int RefreshListView::lineColumns() const {
    return uniformItemSizes() ? m_columns : 1;
}

int RefreshListView::cellWidth() const {
    const int columns = lineColumns();
    return columns == 1 ? viewport()->width() : measureWidth() / columns;
}

QRect RefreshListView::rowRect(int row) const {
    const int columns = lineColumns();
    const int width = cellWidth();
    return QRect((row % columns) * width, topOf(row) - rowsShift(), width, heightOf(row));
}

void RefreshListView::setFooterExtent(int extent) {
    m_footerExtent = std::max(0, extent);
    updateGeometries();
}

bool RefreshListView::lazy() const {
    // Rows in one column; a wrapping flow or icon mode is laid out by the base view.
    return viewMode() == ListMode && flow() == TopToBottom && !isWrapping();
}

int RefreshListView::rows() const {
    const QAbstractItemModel* m = model();
    return m ? m->rowCount(rootIndex()) : 0;
}

QModelIndex RefreshListView::rowIndex(int row) const {
    return model()->index(row, modelColumn(), rootIndex());
}

int RefreshListView::measureRow(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, measureWidth(), 0);
    const QModelIndex index = rowIndex(row);
    QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    return delegate ? std::max(0, delegate->sizeHint(option, index).height()) : 0;
}

int RefreshListView::estimatedRowHeight() const {
    if (uniformItemSizes())
        return m_uniformHeight >= 0 ? m_uniformHeight : kFallbackRowHeight;
    const int measured = int(m_tops.size()) - 1;
    return measured > 0 ? std::max(1, m_tops.back() / measured) : kFallbackRowHeight;
}

int RefreshListView::measureWidth() const {
    return rowWidth(this);
}

// Measured at the other width, a list just taller than the viewport would lose and gain the bar
// for ever. The bar's own size hint is its width once shown (its style sheet's, not the style's
// default extent).
int RefreshListView::rowWidth(const QAbstractScrollArea* view) {
    const QScrollBar* bar = view->verticalScrollBar();
    int width = view->viewport()->width();
    if (view->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisibleTo(view) &&
        !view->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        width -= bar->sizeHint().width();
    return std::max(0, width);
}

void RefreshListView::styleScrollBar(QScrollBar* bar) {
    Utils::thinScrollBar(bar);
}

void RefreshListView::remeasureIfWidthChanged(const TopRow& top) {
    const int width = measureWidth();
    if (width != m_measuredWidth) {
        const bool first = m_measuredWidth < 0;
        m_measuredWidth = width;
        invalidateFrom(0);
        if (!first)
            keepTopRow(top);
    }
}

void RefreshListView::remeasure() {
    if (!lazy()) {
        scheduleDelayedItemsLayout();
        return;
    }
    const TopRow top = topRow();
    m_measuredWidth = measureWidth();
    invalidateFrom(0);
    placeHeader();
    keepTopRow(top);
}

RefreshListView::TopRow RefreshListView::topRow() const {
    const int y = verticalOffset() - m_headerExtent;
    if (y < 0)
        return {-1, m_headerExtent > 0 ? double(verticalOffset()) / m_headerExtent : 0.0};
    const int row = rowAt(y);
    if (row < 0)
        return {};
    const int extent = heightOf(row) + spacing();
    return {row, extent > 0 ? double(y - topOf(row)) / extent : 0.0};
}

void RefreshListView::keepTopRow(const TopRow& top) {
    if (!lazy() || (top.row < 0 && top.share <= 0))
        return;
    int target = 0;
    if (top.row < 0) {
        target = int(std::lround(top.share * m_headerExtent));
    } else if (top.row < rows()) {
        const int extent = heightOf(top.row) + spacing();
        target = m_headerExtent + topOf(top.row) + int(std::lround(top.share * extent));
    }
    updateGeometries();
    verticalScrollBar()->setValue(target);
}

void RefreshListView::measureUpTo(int row) const {
    if (uniformItemSizes()) {
        if (m_uniformHeight < 0 && rows() > 0)
            m_uniformHeight = measureRow(0) + spacing();
        return;
    }
    const int last = std::min(row, rows() - 1);
    const int gap = spacing();
    while (int(m_tops.size()) - 1 <= last) {
        const int next = int(m_tops.size()) - 1;
        m_tops.push_back(m_tops.back() + measureRow(next) + gap);
    }
}

void RefreshListView::measureDownTo(int y) const {
    if (uniformItemSizes()) {
        measureUpTo(0);
        return;
    }
    const int count = rows();
    while (int(m_tops.size()) - 1 < count && m_tops.back() <= y)
        measureUpTo(int(m_tops.size()) - 1);
}

int RefreshListView::topOf(int row) const {
    if (uniformItemSizes()) {
        measureUpTo(0);
        return row / lineColumns() * std::max(0, m_uniformHeight);
    }
    measureUpTo(row);
    return m_tops[size_t(row)];
}

int RefreshListView::heightOf(int row) const {
    if (uniformItemSizes()) {
        measureUpTo(0);
        return std::max(0, m_uniformHeight - spacing());
    }
    measureUpTo(row);
    return m_tops[size_t(row) + 1] - m_tops[size_t(row)] - spacing();
}

int RefreshListView::rowAt(int y) const {
    const int count = rows();
    if (count == 0 || y < 0)
        return -1;
    if (uniformItemSizes()) {
        measureUpTo(0);
        if (m_uniformHeight <= 0)
            return -1;
        // The first card of the line at `y`.
        const int row = y / m_uniformHeight * lineColumns();
        return row < count ? row : -1;
    }
    measureDownTo(y);
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    const int row = int(it - m_tops.begin()) - 1;
    return row >= 0 && row < int(m_tops.size()) - 1 ? row : -1;
}

int RefreshListView::measuredRows() const {
    if (!lazy())
        return rows();
    if (uniformItemSizes())
        return m_uniformHeight >= 0 ? rows() : 0;
    return int(m_tops.size()) - 1;
}

int RefreshListView::contentHeight() const {
    if (!lazy())
        return contentsSize().height();
    const int count = rows();
    if (uniformItemSizes()) {
        measureUpTo(0);
        const int lines = (count + lineColumns() - 1) / lineColumns();
        return m_headerExtent + lines * std::max(0, m_uniformHeight);
    }
    const int measured = int(m_tops.size()) - 1;
    return m_headerExtent + m_tops.back() + std::max(0, count - measured) * estimatedRowHeight();
}

int RefreshListView::contentBottom() const {
    return contentHeight() - verticalOffset();
}

void RefreshListView::invalidateFrom(int row) {
    const size_t keep = size_t(std::max(0, row)) + 1;
    if (m_tops.size() > keep)
        m_tops.resize(keep);
    if (row <= 0)
        m_uniformHeight = -1;
    if (!m_measureTimer.isActive())
        m_measureTimer.start(kFirstSliceDelayMs);
    updateGeometries();
    // The rows above `row` stay where they are drawn: only from its top down can anything have
    // changed (a page appended under rows in view paints only the strip it comes into).
    int top = 0;
    if (row > 0 && lazy()) {
        const int known = uniformItemSizes() ? row / lineColumns() * std::max(0, m_uniformHeight)
                                             : m_tops[std::min(size_t(row), m_tops.size() - 1)];
        top = std::max(0, known - rowsShift());
    }
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

void RefreshListView::measureSlice() {
    if (!lazy())
        return;
    if (uniformItemSizes() || !model())
        return;
    QElapsedTimer clock;
    clock.start();
    const int count = rows();
    int next = int(m_tops.size()) - 1;
    // A row at a time, and none that the slowest so far would take past the slice's time: rows
    // of cards take a good part of a millisecond each.
    qint64 slowest = 0;
    for (qint64 elapsed = 0; next < count && elapsed + slowest < kSliceNs; ++next) {
        measureUpTo(next);
        const qint64 now = clock.nsecsElapsed();
        slowest = std::max(slowest, now - elapsed);
        elapsed = now;
    }
    updateGeometries();
    if (next < count)
        m_measureTimer.start(0);
}

void RefreshListView::doItemsLayout() {
    if (!lazy())
        return QListView::doItemsLayout();
    remeasureIfWidthChanged(topRow());
    // The base view's own layout measures every row up front; this view measures as it goes.
    QAbstractItemView::doItemsLayout();
}

void RefreshListView::reset() {
    QListView::reset();
    invalidateFrom(0);
}

void RefreshListView::resizeEvent(QResizeEvent* event) {
    if (!lazy())
        return QListView::resizeEvent(event);
    // Where the rows stood before the new width measures them again.
    const TopRow top = topRow();
    QAbstractItemView::resizeEvent(event);
    placeHeader();
    remeasureIfWidthChanged(top);
}

void RefreshListView::updateGeometries() {
    if (!lazy()) {
        QListView::updateGeometries();
        if (m_footerExtent > 0) {
            QScrollBar* bar = verticalScrollBar();
            bar->setRange(
                0, std::max(0, contentsSize().height() + m_footerExtent - viewport()->height()));
        }
        emit contentMoved();
        return;
    }
    QAbstractItemView::updateGeometries();
    if (m_header)
        m_header->move(0, -verticalOffset());
    QScrollBar* bar = verticalScrollBar();
    const int max = std::max(0, contentHeight() + m_footerExtent - viewport()->height());
    bar->setRange(0, max);
    bar->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, 0);
    emit contentMoved();
}

void RefreshListView::verticalScrollbarValueChanged(int value) {
    if (!lazy())
        return QListView::verticalScrollbarValueChanged(value);
    // The base view also finds the row now under the pointer and repaints it and the one before,
    // for a hover look that no row here has: while the list scrolls that is a row or two more
    // to paint at every step.
    if (verticalScrollBar()->maximum() == value && model() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}

void RefreshListView::scrollContentsBy(int dx, int dy) {
    if (lazy())
        viewport()->scroll(0, dy);
    else
        QListView::scrollContentsBy(dx, dy);
    // A hidden viewport moves no children when it scrolls: the header follows the rows anyway.
    if (m_header && lazy())
        m_header->move(0, -verticalOffset());
    emit contentMoved();
}

int RefreshListView::horizontalOffset() const {
    if (!lazy())
        return QListView::horizontalOffset();
    return 0;
}

int RefreshListView::verticalOffset() const {
    if (!lazy())
        return QListView::verticalOffset();
    return verticalScrollBar()->value();
}

QRect RefreshListView::visualRect(const QModelIndex& index) const {
    if (!lazy())
        return QListView::visualRect(index);
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rows())
        return {};
    return rowRect(index.row());
}

QModelIndex RefreshListView::indexAt(const QPoint& point) const {
    if (!lazy())
        return QListView::indexAt(point);
    if (!model() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    int row = rowAt(point.y() + rowsShift());
    if (row < 0)
        return {};
    // The spacing under a row belongs to no row.
    if (point.y() + rowsShift() >= topOf(row) + heightOf(row))
        return {};
    const int column = point.x() / std::max(1, cellWidth());
    if (column >= lineColumns())
        return {};
    row += column;
    return row < rows() ? rowIndex(row) : QModelIndex();
}

void RefreshListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!lazy())
        return QListView::scrollTo(index, hint);
    if (!index.isValid() || index.row() >= rows())
        return;
    const int top = topOf(index.row()) + m_headerExtent;
    const int height = heightOf(index.row());
    const int view = viewport()->height();
    const int offset = verticalOffset();
    int target = offset;
    switch (hint) {
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + height - view;
        break;
    case PositionAtCenter:
        target = top + height / 2 - view / 2;
        break;
    case EnsureVisible:
        if (top < offset)
            target = top;
        else if (top + height > offset + view)
            target = top + height - view;
        break;
    }
    updateGeometries();
    verticalScrollBar()->setValue(target);
}

QModelIndex RefreshListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!lazy())
        return QListView::moveCursor(action, modifiers);
    return currentIndex();
}

void RefreshListView::setSelection(const QRect& area, QItemSelectionModel::SelectionFlags command) {
    if (!lazy())
        QListView::setSelection(area, command);
}

QRegion RefreshListView::visualRegionForSelection(const QItemSelection& selection) const {
    if (!lazy())
        return QListView::visualRegionForSelection(selection);
    return {};
}

bool RefreshListView::isIndexHidden(const QModelIndex& index) const {
    if (!lazy())
        return QListView::isIndexHidden(index);
    return false;
}

void RefreshListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    if (!lazy())
        return QListView::dataChanged(topLeft, bottomRight, roles);
    // A changed row may change height: it and the rows under it are placed anew.
    if (topLeft.isValid() && topLeft.parent() == rootIndex())
        invalidateFrom(topLeft.row());
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void RefreshListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (!lazy())
        return QListView::rowsInserted(parent, start, end);
    if (parent == rootIndex())
        invalidateFrom(start);
    QAbstractItemView::rowsInserted(parent, start, end);
}

void RefreshListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!lazy())
        return QListView::rowsAboutToBeRemoved(parent, start, end);
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void RefreshListView::keyPressEvent(QKeyEvent* event) {
    // The keys of a page, on the scroll bar; every other key goes on to the page (no row is
    // looked for by the letters typed).
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const auto action = [&]() -> std::optional<QAbstractSlider::SliderAction> {
        if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            return std::nullopt;
        switch (event->key()) {
        case Qt::Key_Home:
            return QAbstractSlider::SliderToMinimum;
        case Qt::Key_End:
            return QAbstractSlider::SliderToMaximum;
        case Qt::Key_PageUp:
            return QAbstractSlider::SliderPageStepSub;
        case Qt::Key_PageDown:
            return QAbstractSlider::SliderPageStepAdd;
        case Qt::Key_Space:
            return shift ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd;
        case Qt::Key_Up:
            return QAbstractSlider::SliderSingleStepSub;
        case Qt::Key_Down:
            return QAbstractSlider::SliderSingleStepAdd;
        default:
            return std::nullopt;
        }
    }();
    if (!action) {
        event->ignore();
        return;
    }
    verticalScrollBar()->triggerAction(*action);
    event->accept();
}

void RefreshListView::paintEvent(QPaintEvent* event) {
    if (!lazy())
        return QListView::paintEvent(event);
    QAbstractItemModel* m = model();
    if (!m)
        return;
    QPainter painter(viewport());
    const QRegion& region = event->region();
    if (m_rowsBackground.isValid()) {
        const int top = std::max(0, m_headerExtent - verticalOffset());
        painter.fillRect(region.boundingRect().intersected(QRect(
                             0, top, viewport()->width(), std::max(0, viewport()->height() - top))),
                         m_rowsBackground);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int offset = rowsShift();
    const int count = rows();
    // Only the rows under the parts that need it: a strip scrolled in at the bottom and a row
    // updated at the top paint those two, not everything between them. The region's rectangles
    // come from the top down, so each row is painted once.
    int next = 0;
    for (const QRect& area : region) {
        // An area that starts over the header starts with the first row.
        int row = area.top() + offset < 0 ? (count > 0 ? 0 : -1) : rowAt(area.top() + offset);
        if (row < 0)
            continue;
        for (row = std::max(row, next); row < count; ++row) {
            const QRect rect = rowRect(row);
            if (rect.top() > area.bottom())
                break;
            next = row + 1;
            option.rect = rect;
            const QModelIndex index = rowIndex(row);
            if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
                delegate->paint(&painter, option, index);
        }
    }
}
