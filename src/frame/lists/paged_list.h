#pragma once

#include "lists/json_list_model.h"
#include "lists/pull_refresh_base.h"
#include "model/json.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// The paging of a list screen: the page number (from 1), the loading, network-error and
/// end-of-list flags, and the rows in a `JsonListModel`. A refresh asks for page 1 and replaces
/// the rows; a load-more asks for the next page and appends it; where the list ends is the
/// screen's to say, by default at the first empty later page.
class PagedList : public QObject {
    Q_OBJECT
public:
    /// What the screen's request brought for one page.
    struct Page {
        /// False for a failed request (no reply, or a reply without data).
        bool ok = false;
        std::vector<Json> rows;
        /// The screen's own end rule; unset: an empty page after the first marks the end.
        std::optional<bool> end;
        /// Where the next page starts, for a list paged by a cursor the reply brings; it moves
        /// only when this page is applied (a page of the list before a refresh moves nothing).
        std::optional<Json> cursor;
    };
    /// Sends the screen's request for `page` and calls `done` with what it brought, on the
    /// interface thread; `context` is the list, for the request's own lifetime rule.
    using Fetch = std::function<void(int page, QObject* context, std::function<void(Page)> done)>;

    explicit PagedList(Fetch fetch, QObject* parent = nullptr);

    JsonListModel* model() const { return m_model; }
    int page() const { return m_page; }
    /// True until the first page has arrived or failed.
    bool isLoading() const { return m_loading; }
    bool hasNetError() const { return m_netError; }
    bool isNoMore() const { return m_noMore; }
    /// The cursor of the last page applied ("" before any).
    const Json& cursor() const { return m_cursor; }

    /// Loads the current page (the first load of a screen); `done` gets the end-of-list flag.
    void load(std::function<void(bool noMore)> done = {});
    /// Page 1 again, replacing the rows.
    void refresh(std::function<void()> done = {});
    /// The next page, appended; `done` gets the end-of-list flag.
    void loadMore(std::function<void(bool noMore)> done = {});
    /// The retry of the network-error placeholder: clears the flag and asks for the current page
    /// (the one that failed) again.
    void retry();

    /// The refresh and load-more actions for `EasyPullRefresh`.
    PullRefreshBase::RefreshAction refreshAction();
    PullRefreshBase::LoadAction loadAction();

signals:
    /// A flag or the rows changed: the screen shows its placeholder or its list again.
    void changed();

private:
    /// `pagingOnFailure`: the page number and failed flag to go back to when the request fails
    /// (a refresh over rows); otherwise a failed page keeps its number for the next load.
    void request(std::function<void(bool noMore)> done,
                 std::optional<std::pair<int, bool>> pagingOnFailure = std::nullopt);

    Fetch m_fetch;
    JsonListModel* m_model;
    int m_page = 1;
    bool m_loading = true;
    bool m_netError = false;
    bool m_noMore = false;
    // The page `m_page` failed: the next load-more or retry asks for it again.
    bool m_pageFailed = false;
    // The last request that failed was a refresh: the retry refreshes again (asking the shown
    // page number again would append a page that is already there).
    bool m_refreshFailed = false;
    // A refresh makes every answer still on its way for an older page set stale.
    quint64 m_generation = 0;
    Json m_cursor = "";
};
