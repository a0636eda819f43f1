#pragma once

#include "lists/json_list_model.h"
#include "lists/pull_refresh_base.h"
#include "model/json.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// The paging of a list screen: the pages shown (from 1), the loading, network-error and
/// end-of-list flags, and the rows in a `JsonListModel`. A refresh asks for page 1 and replaces
/// the rows; a load-more asks for the page after the last one shown and appends it; where the
/// list ends is the screen's to say, by default at the first empty later page.
///
/// One request is on its way at a time. A refresh supersedes a load-more on its way (its answer
/// is dropped); a load-more or retry while another request is on its way is ignored. The page
/// number and cursor move only when a page is applied, so a failed page is asked again, never
/// skipped, and a page is never shown twice.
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
    using LoadResult = PullRefreshBase::LoadResult;

    explicit PagedList(Fetch fetch, QObject* parent = nullptr);

    JsonListModel* model() const { return m_model; }
    /// The last page shown (0 before the first).
    int page() const { return m_page; }
    /// True until the first page has arrived or failed.
    bool isLoading() const { return m_loading; }
    bool hasNetError() const { return m_netError; }
    bool isNoMore() const { return m_noMore; }
    /// Whether a request of the list is on its way.
    bool isBusy() const { return m_busy; }
    /// The cursor of the last page applied ("" before any).
    const Json& cursor() const { return m_cursor; }

    /// True: a failed page, also a later one, replaces the rows by the network-error
    /// placeholder; false (the default): the rows stay and the footer offers the retry.
    bool failureShowsError() const { return m_failureShowsError; }
    void setFailureShowsError(bool on) { m_failureShowsError = on; }
    /// True: the network-error placeholder stays until its retry has been answered; false (the
    /// default): the retry takes it away at once (for the loading placeholder, with no rows).
    bool retryKeepsError() const { return m_retryKeepsError; }
    void setRetryKeepsError(bool on) { m_retryKeepsError = on; }

    /// Loads the first page (the first load of a screen); `done` gets the end-of-list flag.
    /// Ignored while a request is on its way.
    void load(std::function<void(bool noMore)> done = {});
    /// Page 1 again, replacing the rows once it has come; every answer on its way for the list as
    /// it was is dropped (a new filter, sort or date takes effect through this).
    void refresh(std::function<void()> done = {});
    /// The refresh, with whether it brought page 1.
    void refreshWith(std::function<void(bool ok)> done);
    /// The next page, appended; `done` gets the end-of-list flag. Ignored (done at once with
    /// false) while a request is on its way.
    void loadMore(std::function<void(bool noMore)> done = {});
    /// The load-more, with how it ended.
    void loadMoreWith(std::function<void(LoadResult result)> done);
    /// The retry of the network-error placeholder: clears the flag and asks for the page that
    /// failed again (page 1 again after a failed refresh). Ignored while a request is on its way.
    void retry();

    /// The refresh and load-more actions for `EasyPullRefresh`.
    PullRefreshBase::RefreshAction refreshAction();
    PullRefreshBase::LoadAction loadAction();

signals:
    /// A page's rows have just been applied (before `changed`): what the screen reads from
    /// the same reply beside the rows belongs to the list from now on.
    void applied(int page);
    /// A flag or the rows changed: the screen shows its placeholder or its list again.
    void changed();

private:
    void request(int page, std::function<void(LoadResult result)> done);

    Fetch m_fetch;
    JsonListModel* m_model;
    int m_page = 0;
    bool m_loading = true;
    bool m_netError = false;
    bool m_noMore = false;
    bool m_busy = false;
    bool m_failureShowsError = false;
    bool m_retryKeepsError = false;
    // The last request that failed was a refresh over rows: the retry refreshes again (asking
    // for the page after the shown ones would append to rows the user asked to replace).
    bool m_refreshFailed = false;
    // A refresh makes every answer still on its way for an older page set stale.
    quint64 m_generation = 0;
    Json m_cursor = "";
};
