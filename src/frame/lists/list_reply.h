#pragma once

#include "lists/paged_list.h"
#include "model/response_model.h"

#include <functional>
#include <optional>
#include <string>

/// How a list screen reads the reply of its list call.
struct ListReplyRule {
    /// Whether the reply's status means it brought a page; unset: any status.
    std::function<bool(const RawResponseModel& reply)> accept;
    /// The key of the reply's data that holds the rows.
    std::string key = "list";
};

/// The page a list call's reply brings: the entries of the array under the rule's key of the
/// data (a data that is itself an array is the rows; a data object without the key, an empty
/// page). No reply, a refused status, a data that is neither, or a key that holds something else
/// is a failed page.
PagedList::Page listPageOf(std::optional<RawResponseModel> reply, const ListReplyRule& rule = {});
