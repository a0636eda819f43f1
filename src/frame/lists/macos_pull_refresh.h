#pragma once

#include "lists/pull_refresh_base.h"

/// The refreshable list container outside the desktop layout: a red spinner header 80 high that
/// waits half a second after a refresh, and a footer 60 high with the texts of the interface
/// table.
class MacosPullRefresh : public PullRefreshBase {
    Q_OBJECT
public:
    MacosPullRefresh(QAbstractScrollArea* content, RefreshAction onRefresh, LoadAction onLoad,
                     QWidget* parent = nullptr);
};
