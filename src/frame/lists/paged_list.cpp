#include "lists/paged_list.h"

#include <QPointer>

#include <utility>

PagedList::PagedList(Fetch fetch, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_model(new JsonListModel(this)) {}

void PagedList::load(std::function<void(bool noMore)> done) {
    if (m_busy) {
        if (done)
            done(false);
        return;
    }
    request(m_page + 1, [this, done = std::move(done)](LoadResult result) {
        if (done)
            done(result == LoadResult::End);
    });
}

void PagedList::refresh(std::function<void()> done) {
    refreshWith([done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void PagedList::refreshWith(std::function<void(bool ok)> done) {
    ++m_generation;
    // The answer of a request on its way for the list as it was is dropped, so this one runs
    // alone from here.
    m_busy = false;
    request(1, [done = std::move(done)](LoadResult result) {
        if (done)
            done(result != LoadResult::Failed);
    });
}

void PagedList::loadMore(std::function<void(bool noMore)> done) {
    loadMoreWith([done = std::move(done)](LoadResult result) {
        if (done)
            done(result == LoadResult::End);
    });
}

void PagedList::loadMoreWith(std::function<void(LoadResult result)> done) {
    // Before the first page there is nothing to follow: the first load or its retry asks it.
    if (m_busy || m_page == 0) {
        if (done)
            done(LoadResult::More);
        return;
    }
    request(m_page + 1, std::move(done));
}

void PagedList::retry() {
    if (m_busy)
        return;
    // Kept, the error flag goes with the answer that brings the page.
    const bool show = !m_retryKeepsError;
    if (show)
        m_netError = false;
    // The request goes before the change is told: the rows shown again in place of the error
    // view may stand at their end, and would ask the same page a second time.
    if (std::exchange(m_refreshFailed, false)) {
        refresh();
        if (show)
            emit changed();
        return;
    }
    // With nothing to show yet, the loading placeholder stands until the answer.
    if (show && m_model->size() == 0)
        m_loading = true;
    request(m_page + 1, {});
    if (show)
        emit changed();
}

void PagedList::request(int page, std::function<void(LoadResult result)> done) {
    m_busy = true;
    const quint64 generation = m_generation;
    QPointer<PagedList> self(this);
    m_fetch(page, this, [self, page, generation, done = std::move(done)](Page reply) {
        if (!self)
            return;
        if (generation != self->m_generation) {
            // A page of the list as it was before a refresh: the refresh's page replaces it.
            if (done)
                done(LoadResult::More);
            return;
        }
        self->m_busy = false;
        if (!reply.ok) {
            self->m_netError = true;
            self->m_loading = false;
            self->m_refreshFailed = page == 1 && self->m_page > 0;
            emit self->changed();
            if (done)
                done(LoadResult::Failed);
            return;
        }
        self->m_netError = false;
        self->m_refreshFailed = false;
        if (reply.cursor)
            self->m_cursor = std::move(*reply.cursor);
        if (page == 1) {
            self->m_model->replace(std::move(reply.rows));
            self->m_noMore = false;
            self->m_page = 1;
        } else {
            self->m_page = page;
            if (!reply.rows.empty())
                self->m_model->append(std::move(reply.rows));
            else
                self->m_noMore = true;
        }
        if (reply.end)
            self->m_noMore = *reply.end;
        self->m_loading = false;
        emit self->applied(page);
        if (!self)
            return;
        emit self->changed();
        if (done)
            done(self->m_noMore ? LoadResult::End : LoadResult::More);
    });
}

PullRefreshBase::RefreshAction PagedList::refreshAction() {
    QPointer<PagedList> self(this);
    return [self](std::function<void(bool ok)> done) {
        if (!self) {
            done(true);
            return;
        }
        self->refreshWith(std::move(done));
    };
}

PullRefreshBase::LoadAction PagedList::loadAction() {
    QPointer<PagedList> self(this);
    return [self](std::function<void(LoadResult)> done) {
        if (!self) {
            done(LoadResult::More);
            return;
        }
        self->loadMoreWith(std::move(done));
    };
}
