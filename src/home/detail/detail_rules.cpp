/*
 * Holds the small decisions of the detail pages as plain functions over JSON maps, without widgets
 * or kept state. Numbers are read through one tolerant reader, so a flag or count may come as a
 * number, digits or a boolean; the like toggle relies on this and writes plain numbers back.
 */
#include "home/detail/detail_rules.h"

#include "cards/card_fields.h"
#include "util/utils_uri.h"

#include <QStringList>

namespace DetailRules {

QString badgeText(qint64 count) {
    if (count == 0)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}

namespace {

QString names(const Json& list) {
    QStringList out;
    if (list.is_array())
        for (const Json& item : list)
            out << text(item, "name");
    return out.join(QStringLiteral("｜"));
}

} // namespace

QString title(const Json& tags, const Json& categories) {
    // An empty tag array falls through to the categories; their names become "" when that is no
    // array either.
    if (tags.is_array() && !tags.empty())
        return names(tags);
    return names(categories);
}

bool hotSearchIsSelf(const Json& item, const QString& pageId) {
    const QString url = text(item, "url_str");
    if (!url.contains(QStringLiteral("homecontentdetailpage")))
        return false;
    // The id is whatever follows the last "=", so a link ending in "id=12" matches page "12".
    return url.split(u'=').last() == pageId;
}

int toggle(Json& item, const char* flagKey, const char* countKey) {
    // Any value other than 0 counts as set and flips to 0.
    const int now = integer(item, flagKey) == 0 ? 1 : 0;
    item[flagKey] = now;
    if (countKey) {
        // A stored "5" becomes 6 when the flag is set; 0 with the flag cleared gives -1, which is
        // stored as 0.
        const qint64 count = integer(item, countKey) + (now ? 1 : -1);
        item[countKey] = count < 0 ? 0 : count;
    }
    return now;
}

QString labelRoute(const Json& tag) {
    return QStringLiteral("/homelabelpage/") + text(tag, "mid") + u'/' +
           Utils::encodeComponent(text(tag, "name"));
}

qint64 integer(const Json& map, const char* key, qint64 fallback) {
    if (!map.is_object())
        return fallback;
    const auto it = map.find(key);
    if (it == map.end())
        return fallback;
    if (it->is_number())
        return CardFields::integer(map, key);
    if (it->is_string()) {
        bool ok = false;
        // The whole text must be an integer: "12" gives 12, while "12.5" or "" gives the fallback.
        const qint64 v = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        return ok ? v : fallback;
    }
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    return fallback;
}

QString text(const Json& map, const char* key) {
    return CardFields::text(map, key);
}

} // namespace DetailRules
