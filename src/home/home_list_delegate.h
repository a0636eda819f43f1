#pragma once

#include "cards/content_card_delegate.h"

#include <functional>

/// The article cards of a category list, whose first row may be the place of the banner
/// carousel: that row is only measured here (the carousel is a live view laid over it by the
/// page), and taps on it are left to the carousel.
class HomeListDelegate : public ContentCardDelegate {
    Q_OBJECT
public:
    /// `bannerExtent` gives the height of the carousel's row, gap included.
    HomeListDelegate(QListView* view, std::function<int()> bannerExtent);

    /// The row that holds the carousel's place.
    static Json bannerRow();
    static bool isBannerRow(const Json& item);

    int cardHeight(const Json& item, int width) const override;
    void paintCard(QPainter* painter, const QRect& rect, const Json& item,
                   const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<int()> m_bannerExtent;
};
