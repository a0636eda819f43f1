#pragma once

#include "lists/pull_refresh_base.h"

#include <QWidget>

#include <optional>

class QAbstractScrollArea;

/// The container of every list that can be pulled to refresh or that loads more rows at its
/// end. The screen hands it the list and up to two actions; without a refresh action there is
/// no header, without a load action no footer. Over a `RefreshListView` the footer is drawn
/// under the last row; over any other scroll view, over the bottom of its viewport.
class EasyPullRefresh : public QWidget {
    Q_OBJECT
public:
    using RefreshAction = PullRefreshBase::RefreshAction;
    using LoadAction = PullRefreshBase::LoadAction;

    /// Which platform's container is built.
    enum class Platform { Desktop, Other };

    struct Options {
        /// Runs when the user pulls down far enough.
        RefreshAction onRefresh;
        /// Runs near the end of the list; answers whether the list has reached its end.
        LoadAction onLoad;
        /// Default: the desktop container on Windows and Linux, the other one elsewhere.
        std::optional<Platform> platform;
    };

    /// Takes `content` (the list) as its child.
    EasyPullRefresh(QAbstractScrollArea* content, Options options, QWidget* parent = nullptr);

    /// The platform container built.
    PullRefreshBase* container() const { return m_container; }
    QAbstractScrollArea* content() const;
    /// The platform of the running program.
    static Platform currentPlatform();

    /// Runs the refresh as a completed pull does.
    void callRefresh();

private:
    PullRefreshBase* m_container;
};
