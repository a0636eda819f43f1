/*
 * Maps paths to handlers behind a mutex and builds the common reply envelope. Adding a path again
 * replaces its handler, which lets an installer fetch the old one with find() and wrap it.
 */
#include "core/route_table.h"

void RouteTable::add(const std::string& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

void RouteTable::remove(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_routes.erase(path);
}

std::optional<RouteTable::Handler> RouteTable::find(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_routes.find(path);
    if (it == m_routes.end())
        return std::nullopt;
    // Returns a copy, so the handler runs without the table's lock and may call add() or remove()
    // itself.
    return it->second;
}

std::vector<std::string> RouteTable::paths() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [path, handler] : m_routes)
        out.push_back(path);
    return out;
}

Json RouteTable::envelope(int status, const std::string& msg, Json data) {
    Json e = Json::object();
    e["status"] = status;
    e["msg"] = msg;
    e["data"] = std::move(data);
    return e;
}

RouteTable::Reply RouteTable::ok(Json data) {
    return {envelope(1, "", std::move(data)), 200};
}

RouteTable::Reply RouteTable::refuse(const std::string& msg) {
    // A refusal shows in the envelope's status 0; the HTTP status stays 200.
    return {envelope(0, msg, nullptr), 200};
}
