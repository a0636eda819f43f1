#include "core/demo_routes.h"

#include "build_settings.h"
#include "core/account_routes.h"
#include "core/cash_routes.h"
#include "core/centre_routes.h"
#include "core/community_feed_routes.h"
#include "core/community_routes.h"
#include "core/content_routes.h"
#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/home_routes.h"
#include "core/payment_routes.h"
#include "core/peer_routes.h"
#include "core/publish_routes.h"
#include "core/reading_routes.h"
#include "core/series_routes.h"
#include "core/standin_server.h"
#include "core/user_routes.h"
#include "core/welfare_routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

void DemoRoutes::installAll(StandinServer& server, bool demo) {
    installLine(server);
    installConfig(server);
    installUser(server);
    if (!demo)
        return;
    AccountRoutes::install(server);
    ContentRoutes::install(server);
    CommunityRoutes::install(server);
    HomeRoutes::install(server);
    UserRoutes::install(server);
    PaymentRoutes::install(server);
    WelfareRoutes::install(server);
    ReadingRoutes::install(server);
    SeriesRoutes::install(server);
    CommunityFeedRoutes::install(server);
    PeerRoutes::install(server);
    PublishRoutes::install(server);
    CashRoutes::install(server);
    CentreRoutes::install(server);
}

// Parts that are not plain numbers count as 0: "2.x.3" is read as 2, 0, 3 and gives "2.1.0". An
// empty version gives "0.1.0".
std::string DemoRoutes::newerVersion(const std::string& version) {
    std::vector<long long> parts;
    size_t at = 0;
    // The last part has no dot after it, so `dot` becomes the length and `at` moves one past it,
    // which ends the loop.
    while (at <= version.size()) {
        const size_t dot = std::min(version.find('.', at), version.size());
        const std::string part = version.substr(at, dot - at);
        // At most nine digits are accepted, so stoll cannot overflow or throw.
        parts.push_back(!part.empty() && part.size() < 10 &&
                                std::all_of(part.begin(), part.end(),
                                            [](unsigned char ch) { return std::isdigit(ch); })
                            ? std::stoll(part)
                            : 0);
        at = dot + 1;
    }
    // Padding guarantees that the middle number exists: "2" becomes 2, 0, 0 and then "2.1.0".
    while (parts.size() < 3)
        parts.push_back(0);
    ++parts[1];
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "." : "") + std::to_string(i > 1 ? 0 : parts[i]);
    return out;
}

// Holds nothing but versionMsg, so merging it leaves the other parts of the configuration alone.
// The number is derived from the built version and stays ahead when that is raised. '#' separates
// the lines of the tips.
Json DemoRoutes::newerVersionPatch() {
    const std::string version = newerVersion(BuildSettings::appVersion);
    return {
        {"versionMsg",
         {{"version", version},
          {"tips", "新版本 " + version + " 已发布#评论图片支持大图浏览#线路选择更快#修复若干问题"},
          {"apk", "https://www.orvane.net/download/orvane-" + version + "-setup.exe"},
          {"must", 0},
          {"created_at", DemoContent::timeText(3600)}}}};
}

void DemoRoutes::add(StandinServer& server, const std::string& path, Handler handler) {
    server.routes().add(path, [&server, handler](const RouteTable::Request& r) {
        DemoContent* content = server.content();
        if (!content)
            return RouteTable::refuse("演示内容未加载");
        std::lock_guard lock(content->mutex);
        // Approvals that have fallen due are applied under the same lock before the handler runs,
        // so its answer already shows them.
        content->approveDue();
        // A token without a user gives uid 0; handlers have to treat that as not signed in.
        const DemoCall call(r, server.users().uidOf(r.token).value_or(0));
        return handler(*content, call);
    });
}

void DemoRoutes::installLine(StandinServer& server) {
    server.routes().add(StandinServer::kCheckLinePath, [](const RouteTable::Request& r) {
        Json data = Json::object();
        data["line"] = r.line;
        return RouteTable::ok(std::move(data));
    });
}

void DemoRoutes::installConfig(StandinServer& server) {
    server.routes().add("/api/home/config", [&server](const RouteTable::Request&) {
        // A copy is edited here, so the time, addresses and patch set below do not alter the
        // stored fixture.
        Json config = server.fixtures().get("config");
        if (!config.is_object())
            return RouteTable::refuse("配置暂不可用");
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        config["timestamp"] = std::chrono::duration_cast<std::chrono::seconds>(now).count();
        // The addresses exist only once the listeners are bound.
        if (config.contains("config") && config["config"].is_object()) {
            Json lines = Json::array();
            for (const auto& url : server.lineUrls())
                lines.push_back(url);
            config["config"]["lines_url"] = std::move(lines);
            config["config"]["github_url"] = server.backupListUrl();
        }
        // Applied last, so a patch can override the values set above. A merge patch joins nested
        // objects and removes keys whose patch value is null. A patch that is itself null has to
        // be skipped, as merging it would replace the whole configuration.
        if (const Json patch = server.configPatch(); !patch.is_null())
            config.merge_patch(patch);
        return RouteTable::ok(std::move(config));
    });
}

void DemoRoutes::installUser(StandinServer& server) {
    server.routes().add("/api/user/userInfo", [&server](const RouteTable::Request& r) {
        // The demo content's lock orders every change of a user against this read.
        DemoContent* content = server.content();
        if (!content)
            return RouteTable::ok(server.users().byToken(r.token));
        // The reply is built before the lock is released, so it cannot show a half-made change.
        std::lock_guard lock(content->mutex);
        return RouteTable::ok(server.users().byToken(r.token));
    });
}
