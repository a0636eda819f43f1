#pragma once

#include <QListView>

/// The list view of long painted lists: scrolls by pixel, selects nothing, lays its rows out in
/// batches (so a long list shows its first rows at once), and can keep a strip under its last
/// row for a load-more footer.
class RefreshListView : public QListView {
    Q_OBJECT
public:
    explicit RefreshListView(QWidget* parent = nullptr);

    /// Height of the strip kept under the last row (0: none).
    void setFooterExtent(int extent);
    int footerExtent() const { return m_footerExtent; }
    /// Where the rows end, in viewport coordinates.
    int contentBottom() const;

signals:
    /// The rows were laid out again or scrolled; a footer under them follows.
    void contentMoved();

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int m_footerExtent = 0;
};
