#pragma once

#include "lists/pull_refresh_base.h"

/// The refreshable list container of the desktop: the classic header and footer, both 70 high,
/// the header's result shown for a second, the footer's not held, and loads that start by
/// themselves near the end of the list.
class WindowsPullRefresh : public PullRefreshBase {
    Q_OBJECT
public:
    WindowsPullRefresh(QAbstractScrollArea* content, RefreshAction onRefresh, LoadAction onLoad,
                       QWidget* parent = nullptr);
};
