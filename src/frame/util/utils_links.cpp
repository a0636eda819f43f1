/*
 * Opens web addresses and in-app routes through the replaceable hooks, and picks a picture out of
 * a JSON item. openRoute reports the click, then either asks noticeRoute for a route or goes
 * through openURL, which checks the address before the system gets it. Text fields that are
 * missing or of another type read as empty.
 */
#include "util/utils_links.h"

#include "text/text_table.h"
#include "util/notice_route.h"
#include "util/utils_hooks.h"

#include <QStringList>
#include <QUrl>

#include <optional>

namespace Utils {

namespace {

void showOpenFailure() {
    hooks().showText(txt(QStringLiteral("wzcw")));
}

// A host is required as well as the scheme, so "http:" alone fails, as does a relative text such
// as "page/1".
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString textValue(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

bool hasValue(const Json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && !it->is_null();
}

} // namespace

void openURL(const QString& url) {
    const QUrl target(url);
    if (!isWebAddress(target)) {
        qCInfo(lcFrameUtils) << "not a web address, not opened";
        showOpenFailure();
        return;
    }
    if (!hooks().openExternal(target))
        showOpenFailure();
}

void openRoute(QWidget* context, const Json& item) {
    if (!item.is_object())
        return;
    const QString target = textValue(item, "url_str");
    if (target.isEmpty())
        return;
    // Both keys are checked before item[...] reads them, since a const lookup cannot add a missing
    // key. The report goes out even if no page opens afterwards.
    if (hasValue(item, "report_id") && hasValue(item, "report_type"))
        hooks().reportClick(context, item["report_id"], item["report_type"]);

    const auto redirect = item.find("redirect_type");
    // Only a number equal to 1 selects a route; the string "1" fails is_number and goes to
    // openURL.
    const bool isRoute = redirect != item.end() && redirect->is_number() && *redirect == 1;
    if (!isRoute) {
        openURL(target.trimmed());
        return;
    }
    if (const std::optional<QString> route = noticeRoute(target))
        hooks().jumpRoute(context, *route);
}

QString getPICURL(const Json& item) {
    // The order decides which picture wins when an item carries several.
    static constexpr const char* kPictureKeys[] = {
        "cover_url",
        "media_url",
        "img_url",
        "resource_url",
        "thumb_horizontal",
        "thumb_vertical",
        "cover_thumb_horizontal",
        "cover_thumb_vertical",
        "cover_vertical",
        "cover_horizontal",
        "thumb_horizontal_url",
        "cover",
        "thumb",
        "thumb_vertical_url",
        "img",
    };
    if (!item.is_object())
        return {};
    // Empty and non-text values are passed over: a "cover_url" of "" and an "img_url" of 5 still
    // let a filled "thumb" win.
    for (const char* key : kPictureKeys) {
        QString value = textValue(item, key);
        if (!value.isEmpty())
            return value;
    }
    return textValue(item, "url");
}

} // namespace Utils
