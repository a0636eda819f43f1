#include "home/episode_grid.h"

#include "home/episode_cell.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

EpisodeGrid::EpisodeGrid(int columns, double ratio, int gap, QWidget* parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_ratio(ratio), m_gap(gap) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EpisodeGrid::addCell(EpisodeCell* cell) {
    cell->setParent(this);
    m_cells << cell;
    place();
    cell->show();
    updateGeometry();
}

int EpisodeGrid::rows() const {
    return (int(m_cells.size()) + m_columns - 1) / m_columns;
}

double EpisodeGrid::cellWidth(int width) const {
    return std::max(0.0, double(width - (m_columns - 1) * m_gap) / m_columns);
}

int EpisodeGrid::heightForWidth(int width) const {
    const int n = rows();
    if (n == 0)
        return 0;
    return int(std::lround(n * cellWidth(width) * m_ratio)) + (n - 1) * m_gap;
}

QSize EpisodeGrid::sizeHint() const {
    return {width(), heightForWidth(width())};
}

QSize EpisodeGrid::minimumSizeHint() const {
    // The grid takes the width it is given; it never widens its column.
    return {0, 0};
}

void EpisodeGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EpisodeGrid::place() {
    // Edges are rounded from their exact places, so that the cells of a row end at the grid's
    // right edge and the gaps stay even.
    const double cw = cellWidth(width());
    const double ch = cw * m_ratio;
    for (int i = 0; i < int(m_cells.size()); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        const double x = col * (cw + m_gap);
        const double y = row * (ch + m_gap);
        const int left = int(std::lround(x));
        const int top = int(std::lround(y));
        m_cells[i]->setGeometry(left, top, int(std::lround(x + cw)) - left,
                                int(std::lround(y + ch)) - top);
    }
}
