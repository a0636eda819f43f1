/*
 * Lets one marked row stand among the article cards without being treated as a card. `bannerRow`
 * makes the marked item, `isBannerRow` recognises it, and each override asks that first and hands
 * other rows to `ContentCardDelegate`.
 */
#include "home/home_list_delegate.h"

#include "lists/json_list_model.h"

namespace {

// Server items never carry this key: it marks the row made on the client for the carousel.
constexpr const char* kBannerKey = "__banner_row";

} // namespace

HomeListDelegate::HomeListDelegate(QListView* view, std::function<int()> bannerExtent)
    : ContentCardDelegate(Kind::News, view), m_bannerExtent(std::move(bannerExtent)) {}

Json HomeListDelegate::bannerRow() {
    return Json{{kBannerKey, true}};
}

// The key's presence decides, whatever its value.
bool HomeListDelegate::isBannerRow(const Json& item) {
    return item.is_object() && item.contains(kBannerKey);
}

// The extent is asked for at each measurement instead of being stored; without a function the row
// has no height, as calling an empty `std::function` would throw.
int HomeListDelegate::cardHeight(const Json& item, int width) const {
    if (isBannerRow(item))
        return m_bannerExtent ? m_bannerExtent() : 0;
    return ContentCardDelegate::cardHeight(item, width);
}

void HomeListDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                 const QModelIndex& index) const {
    if (!isBannerRow(item))
        ContentCardDelegate::paintCard(painter, rect, item, index);
}

void HomeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Skips the base `paint` as a whole, so nothing it would draw around a card appears behind the
    // carousel.
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (item && isBannerRow(*item))
        return;
    ContentCardDelegate::paint(painter, option, index);
}

bool HomeListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    // False tells the view that the event was not handled here.
    if (item && isBannerRow(*item))
        return false;
    return ContentCardDelegate::editorEvent(event, model, option, index);
}
