/*
 * Finds the array of rows in a reply and moves its entries into a page. `page.ok` is set only on
 * the two paths that end well, so each early return without it reports a failure.
 */
#include "lists/list_reply.h"

PagedList::Page listPageOf(std::optional<RawResponseModel> reply, const ListReplyRule& rule) {
    PagedList::Page page;
    if (!reply || (rule.accept && !rule.accept(*reply)))
        return page;
    Json* rows = nullptr;
    if (reply->data.is_array()) {
        rows = &reply->data;
    } else if (reply->data.is_object()) {
        auto it = reply->data.find(rule.key);
        // A data object that leaves the key out (or null) holds no rows.
        if (it == reply->data.end() || it->is_null()) {
            page.ok = true;
            return page;
        }
        if (it->is_array())
            rows = &*it;
    }
    if (!rows)
        return page;
    page.ok = true;
    page.rows.reserve(rows->size());
    // The function has its own `reply`, so moving the entries out empties nothing of the caller's.
    for (Json& row : *rows)
        page.rows.push_back(std::move(row));
    return page;
}
