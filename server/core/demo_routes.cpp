#include "core/demo_routes.h"

#include "core/standin_server.h"

#include <chrono>

void DemoRoutes::installAll(StandinServer& server) {
    installLine(server);
    installHome(server);
    installUser(server);
}

void DemoRoutes::installLine(StandinServer& server) {
    server.routes().add(StandinServer::kCheckLinePath, [](const RouteTable::Request& r) {
        Json data = Json::object();
        data["line"] = r.line;
        return RouteTable::ok(std::move(data));
    });
}

void DemoRoutes::installHome(StandinServer& server) {
    server.routes().add("/api/home/config", [&server](const RouteTable::Request&) {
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
        return RouteTable::ok(std::move(config));
    });
}

void DemoRoutes::installUser(StandinServer& server) {
    server.routes().add("/api/user/userInfo", [&server](const RouteTable::Request& r) {
        return RouteTable::ok(server.users().byToken(r.token));
    });
}
