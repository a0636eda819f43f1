#pragma once

#include "lists/card_delegate.h"

class NetImagePainter;
class QListView;

/// The apps of one welfare category, painted: one row per app with its description (the
/// recommended category), or tiles seven to a line. A tap on an app reports the click and opens
/// the app's address.
class WelfareAppDelegate : public CardDelegate {
    Q_OBJECT
public:
    WelfareAppDelegate(QListView* view, bool rows);

    bool rows() const { return m_rows; }
    /// A wheel step of 24 units and the tap cursor; tiles stand seven to a line.
    void prepareView(QListView* view) override;
    /// Every tile has the same height; rows do not.
    bool uniformHeights() const override { return !m_rows; }

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// What a tap on `app` does: the click report, not awaited, then its address in the
    /// browser.
    static void open(QObject* context, const Json& app);

    static constexpr int kColumns = 7;
    static constexpr double kTileRatio = 0.72;
    static constexpr double kTileGap = 10;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int tileWidth() const;
    void paintRow(QPainter* painter, const QRect& rect, const Json& app,
                  const QModelIndex& index) const;
    void paintTile(QPainter* painter, const QRect& rect, const Json& app,
                   const QModelIndex& index) const;
    /// Whether the row of `index` is the only app of the list (it has no hairline then).
    bool onlyApp(const QModelIndex& index) const;

    QListView* m_list;
    bool m_rows;
    NetImagePainter* m_pictures;
};
