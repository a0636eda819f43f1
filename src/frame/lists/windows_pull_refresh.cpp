/*
 * Sets up the shared pull-to-refresh base with one 70-unit measure for extents, trigger and load
 * distance, then gives it a classic indicator for each side it has.
 */
#include "lists/windows_pull_refresh.h"

#include "lists/ext_classic_indicator.h"

namespace {

constexpr int kTriggerOffset = 70;
constexpr int kResultShownMs = 1000;

} // namespace

WindowsPullRefresh::WindowsPullRefresh(QAbstractScrollArea* content, RefreshAction onRefresh,
                                       LoadAction onLoad, QWidget* parent)
    : PullRefreshBase(content, std::move(onRefresh), std::move(onLoad),
                      Settings{.headerExtent = kTriggerOffset,
                               .footerExtent = kTriggerOffset,
                               .triggerOffset = kTriggerOffset,
                               .loadDistance = kTriggerOffset,
                               .headerHoldMs = kResultShownMs,
                               .footerHoldMs = 0},
                      parent) {
    // Asked of the base, which is already constructed here, because both callbacks have been moved
    // from; a side that is absent gets a null indicator.
    setIndicators(hasHeader() ? new ExtClassicIndicator(PullIndicator::Role::Header, kTriggerOffset)
                              : nullptr,
                  hasFooter() ? new ExtClassicIndicator(PullIndicator::Role::Footer, kTriggerOffset)
                              : nullptr);
}
