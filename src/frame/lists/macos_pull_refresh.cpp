/*
 * Configures PullRefreshBase with fixed extents and hold times, and gives it a header and footer
 * widget only for the ends it has.
 */
#include "lists/macos_pull_refresh.h"

#include "lists/gif_of_header.h"
#include "lists/macos_footer_indicator.h"

namespace {

constexpr int kHeaderHeight = 80;
constexpr int kFooterHeight = 60;
constexpr int kHeaderWaitMs = 500;

} // namespace

MacosPullRefresh::MacosPullRefresh(QAbstractScrollArea* content, RefreshAction onRefresh,
                                   LoadAction onLoad, QWidget* parent)
    : PullRefreshBase(content, std::move(onRefresh), std::move(onLoad),
                      Settings{.headerExtent = kHeaderHeight,
                               .footerExtent = kFooterHeight,
                               .triggerOffset = kHeaderHeight,
                               .loadDistance = kFooterHeight,
                               .headerHoldMs = kHeaderWaitMs,
                               .footerHoldMs = 0},
                      parent) {
    // Both are made without a parent; setIndicators reparents them.
    setIndicators(hasHeader() ? new GifOfHeader(kHeaderHeight) : nullptr,
                  hasFooter() ? new MacosFooterIndicator(kFooterHeight) : nullptr);
}
