#pragma once

#include <QList>
#include <QWidget>

class EpisodeCell;

/// The grid of a series' episode cells: a fixed number of cells to a row sharing the grid's
/// whole width with fixed gaps between them, each cell as high as a fixed share of its width,
/// so that the grid spans its column at every window size.
class EpisodeGrid : public QWidget {
    Q_OBJECT
public:
    /// `columns` cells to a row, `gap` pixels apart across and down, each `ratio` (height over
    /// width) as high as it is wide.
    EpisodeGrid(int columns, double ratio, int gap, QWidget* parent = nullptr);

    /// Takes `cell` as the next cell, in reading order.
    void addCell(EpisodeCell* cell);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int rows() const;
    double cellWidth(int width) const;
    void place();

    int m_columns;
    double m_ratio;
    int m_gap;
    QList<EpisodeCell*> m_cells;
};
