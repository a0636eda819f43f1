#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <vector>

/// The list view of long painted lists. Rows in one column are laid out lazily: a row is
/// measured (through its delegate's size hint) only when it is drawn, looked up or reached by
/// the measuring that goes on in short slices while the program is idle; rows not yet measured
/// have an estimated place. So showing a list of ten thousand rows costs about what showing a
/// hundred does. Cards of one height can stand side by side in equal columns; another wrapping
/// flow is laid out by the base view. It scrolls by pixel, selects nothing, and can keep a strip
/// under its last row for a load-more footer. A click gives it the keyboard, whose Home, End,
/// Page Up, Page Down, Space and arrows scroll it as a page is scrolled.
class RefreshListView : public QListView {
    Q_OBJECT
public:
    explicit RefreshListView(QWidget* parent = nullptr);

    /// A widget above the first row that scrolls with the rows (null: none); the view takes it
    /// as a child of its viewport and gives it the viewport's width and the height it asks for.
    /// A list laid out by the base view (a wrapping flow) has none.
    void setHeaderWidget(QWidget* header);
    QWidget* headerWidget() const { return m_header; }
    /// Fills the viewport under the header (rows, gaps and footer strip) with `colour`, for rows
    /// that stand on a panel while the header above them shows what is behind the list; an
    /// invalid colour (the default) fills nothing.
    void setRowsBackground(const QColor& colour);
    /// Fills the whole viewport with `colour`, the colour of what stands behind the list. An
    /// opaque viewport lets a scroll move what is already drawn and paint only the strip that
    /// comes into view; a see-through one (the default, an invalid colour) repaints the whole
    /// viewport and what is behind it on every scroll step.
    void setBackground(const QColor& colour);
    /// The height the header takes (0 without one).
    int headerExtent() const { return m_headerExtent; }
    /// Cards side by side, `columns` to a line, each line as high as a card; only for cards of
    /// one height (uniform item sizes), one column otherwise.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    /// Height of the strip kept under the last row (0: none).
    void setFooterExtent(int extent);
    int footerExtent() const { return m_footerExtent; }
    /// Where the rows end, in viewport coordinates (estimated while rows are not yet measured).
    int contentBottom() const;
    /// The height of the header and all rows, measured and estimated.
    int contentHeight() const;
    /// How many rows, from the first, have been measured.
    int measuredRows() const;
    /// Measures every row again, for cards drawn at another scale; the row at the top of the
    /// view stays there, as it does when the view changes width.
    void remeasure();

    /// The width the rows of `view` are measured and drawn at: its viewport's, less the scroll
    /// bar's while a bar that comes as needed is not shown, so that the bar coming and going
    /// with the rows' own height measures nothing again.
    static int rowWidth(const QAbstractScrollArea* view);
    /// Gives `bar` the lists' thin bar: a rounded handle with no arrows.
    static void styleScrollBar(QScrollBar* bar);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;

signals:
    /// The rows were laid out again or scrolled; a footer under them follows.
    void contentMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void verticalScrollbarValueChanged(int value) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // Which row stands at the top of the viewport, and how far into it (a share of its height);
    // row -1 is the header.
    struct TopRow {
        int row = -1;
        double share = 0;
    };
    TopRow topRow() const;
    void keepTopRow(const TopRow& top);
    bool lazy() const;
    int rows() const;
    // Cards to a line as laid out now.
    int lineColumns() const;
    int cellWidth() const;
    QRect rowRect(int row) const;
    QModelIndex rowIndex(int row) const;
    int measureRow(int row) const;
    void measureUpTo(int row) const;
    void measureDownTo(int y) const;
    int topOf(int row) const;
    int heightOf(int row) const;
    int rowAt(int y) const;
    int estimatedRowHeight() const;
    int measureWidth() const;
    void remeasureIfWidthChanged(const TopRow& top);
    void placeHeader();
    // Row coordinates (0 at the top of row 0) from viewport coordinates: y + rowsShift().
    int rowsShift() const { return verticalOffset() - m_headerExtent; }
    void invalidateFrom(int row);
    void measureSlice();

    int m_footerExtent = 0;
    int m_columns = 1;
    QPointer<QWidget> m_header;
    QColor m_rowsBackground;
    int m_headerExtent = 0;
    // Tops of the measured rows, and one more entry for the bottom of the last of them.
    mutable std::vector<int> m_tops{0};
    mutable int m_uniformHeight = -1;
    int m_measuredWidth = -1;
    QTimer m_measureTimer;
};
