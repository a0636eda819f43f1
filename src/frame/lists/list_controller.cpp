/*
 * Joins a `PagedList` to a server call. For each page the list asks for, the callback given to it
 * builds the parameters, sends them, and passes the reply through `take` to the list's `done`. The
 * cursor lives in the list and not here: `take` attaches it to the page and `params` reads it back
 * from the list.
 */
#include "lists/list_controller.h"

#include "lists/list_reply.h"

ListController::ListController(ListConfig config, Request request, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_request(std::move(request)) {
    m_list = new PagedList(
        [this](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            m_request(params(page), context,
                      [this, done = std::move(done)](std::optional<RawResponseModel> reply) {
                          done(take(std::move(reply)));
                      });
        },
        this);
    m_list->setFailureShowsError(m_config.failure == ListConfig::Failure::ShowError);
    m_list->setRetryKeepsError(m_config.retryKeepsError);
}

Json ListController::params(int page) const {
    Json map = Json::object();
    map["page"] = qint64(page);
    if (m_config.limit)
        map["limit"] = qint64(*m_config.limit);
    if (m_config.cursorKey) {
        // A refresh from page 3 asks for page 1 with the stored cursor unless `restartCursor` is
        // set; while the list's page is 0, the start cursor is sent in either case.
        const bool start = (page == 1 && m_config.restartCursor) || m_list->page() == 0;
        map[*m_config.cursorKey] = start ? m_config.cursorStart : cursor();
    }
    return map;
}

PagedList::Page ListController::take(std::optional<RawResponseModel> reply) {
    ListReplyRule rule;
    if (m_config.accept == ListConfig::Accept::SuccessOnly)
        rule.accept = [](const RawResponseModel& r) { return r.status == 1; };
    rule.key = m_config.rowsKey;
    std::optional<Json> next;
    // The cursor is read first because the reply is moved away below.
    if (reply && m_config.cursorKey) {
        // A reply that brings no cursor starts the next page from none, not from the cursor
        // of an earlier page.
        next = m_config.cursorStart;
        if (reply->data.is_object()) {
            const auto it = reply->data.find("last_ix");
            if (it != reply->data.end() && !it->is_null())
                next = *it;
        }
    }
    if (reply && m_config.rowsKey.empty() && !reply->data.is_array() && !reply->data.is_null()) {
        // The data must be the list itself here; a map is not a page of rows.
        return {};
    }
    PagedList::Page page = listPageOf(std::move(reply), rule);
    page.cursor = std::move(next);
    // Only a page that came through is changed; a failed one is left as `listPageOf` made it.
    if (page.ok && !m_config.emptyPageEnds)
        page.end = false;
    return page;
}
