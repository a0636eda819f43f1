#include "lists/paged_list.h"

#include <QPointer>

#include <utility>

PagedList::PagedList(Fetch fetch, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_model(new JsonListModel(this)) {}

void PagedList::load(std::function<void(bool noMore)> done) {
    request(std::move(done));
}

void PagedList::refresh(std::function<void()> done) {
    ++m_generation;
    // A failed refresh leaves the rows it would have replaced, and with them their paging.
    const int shownPage = m_page;
    const bool shownFailed = m_pageFailed;
    m_page = 1;
    m_pageFailed = false;
    request(
        [done = std::move(done)](bool) {
            if (done)
                done();
        },
        m_model->size() > 0 ? std::optional<std::pair<int, bool>>({shownPage, shownFailed})
                            : std::nullopt);
}

void PagedList::loadMore(std::function<void(bool noMore)> done) {
    // After a failed page the next load asks for that page again.
    if (!m_pageFailed)
        m_page += 1;
    m_pageFailed = false;
    request(std::move(done));
}

void PagedList::retry() {
    if (std::exchange(m_refreshFailed, false)) {
        m_netError = false;
        emit changed();
        refresh();
        return;
    }
    m_netError = false;
    m_pageFailed = false;
    // With nothing to show yet, the loading placeholder stands until the answer.
    if (m_model->size() == 0)
        m_loading = true;
    emit changed();
    request({});
}

void PagedList::request(std::function<void(bool noMore)> done,
                        std::optional<std::pair<int, bool>> pagingOnFailure) {
    const int page = m_page;
    const quint64 generation = m_generation;
    QPointer<PagedList> self(this);
    m_fetch(page, this,
            [self, page, generation, pagingOnFailure, done = std::move(done)](Page reply) {
                if (!self)
                    return;
                if (generation != self->m_generation) {
                    // A page of the list as it was before a refresh: the refresh's page replaces
                    // it.
                    if (done)
                        done(false);
                    return;
                }
                if (!reply.ok) {
                    self->m_netError = true;
                    self->m_loading = false;
                    if (pagingOnFailure) {
                        self->m_page = pagingOnFailure->first;
                        self->m_pageFailed = pagingOnFailure->second;
                    } else {
                        self->m_pageFailed = true;
                    }
                    self->m_refreshFailed = pagingOnFailure.has_value();
                    emit self->changed();
                    if (done)
                        done(false);
                    return;
                }
                self->m_netError = false;
                self->m_pageFailed = false;
                self->m_refreshFailed = false;
                if (reply.cursor)
                    self->m_cursor = std::move(*reply.cursor);
                if (page == 1) {
                    self->m_model->replace(std::move(reply.rows));
                    self->m_noMore = false;
                } else if (!reply.rows.empty()) {
                    self->m_model->append(std::move(reply.rows));
                } else {
                    self->m_noMore = true;
                }
                if (reply.end)
                    self->m_noMore = *reply.end;
                self->m_loading = false;
                emit self->changed();
                if (done)
                    done(self->m_noMore);
            });
}

PullRefreshBase::RefreshAction PagedList::refreshAction() {
    QPointer<PagedList> self(this);
    return [self](std::function<void()> done) {
        if (!self) {
            done();
            return;
        }
        self->refresh(std::move(done));
    };
}

PullRefreshBase::LoadAction PagedList::loadAction() {
    QPointer<PagedList> self(this);
    return [self](std::function<void(std::optional<bool>)> done) {
        if (!self) {
            done(std::nullopt);
            return;
        }
        self->loadMore([done = std::move(done)](bool noMore) { done(noMore); });
    };
}
