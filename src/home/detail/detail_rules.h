#pragma once

#include "model/json.h"

#include <QString>

/// The rules of the detail pages that do not draw anything.
namespace DetailRules {

/// The text of a count badge: none for 0, the count up to 99, "99+" above.
QString badgeText(qint64 count);
/// The page title: the tags' names joined by "｜", else the categories' names, else "".
QString title(const Json& tags, const Json& categories);
/// Whether the hot-search item points back at the page's own content.
bool hotSearchIsSelf(const Json& item, const QString& pageId);
/// Flips the 0/1 flag `flagKey` of `item`; with `countKey`, moves the count with it, never
/// below 0. Returns the new flag.
int toggle(Json& item, const char* flagKey, const char* countKey = nullptr);
/// The label page of a tag or category map ("mid", "name").
QString labelRoute(const Json& tag);
/// An integer of a map that may hold it as a number or as digits; `fallback` otherwise.
qint64 integer(const Json& map, const char* key, qint64 fallback = 0);
/// A text of a map as `CardFields::text` reads it.
QString text(const Json& map, const char* key);

} // namespace DetailRules
