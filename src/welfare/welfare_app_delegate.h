#pragma once

#include "lists/card_delegate.h"

#include <functional>

class NetImagePainter;
class QListView;

/// The apps of one welfare category, painted: one row per app with its description (the
/// recommended category), or tiles seven to a line. The first row of the list only holds the
/// place of the banner carousel (and of the space above the tiles); the carousel is a live view
/// laid over it. A tap on an app reports the click and opens the app's address.
class WelfareAppDelegate : public CardDelegate {
    Q_OBJECT
public:
    /// `headerExtent` gives the height of the first row.
    WelfareAppDelegate(QListView* view, bool rows, std::function<int()> headerExtent);

    /// The row made on the client for the carousel's place.
    static Json headerRow();
    static bool isHeaderRow(const Json& item);
    bool rows() const { return m_rows; }
    /// Shows `model` in the view through this delegate.
    void attach(class JsonListModel* model);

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
    std::function<int()> m_headerExtent;
    NetImagePainter* m_pictures;
};
