#pragma once

#include "model/json.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The API operations of the stand-in: route path (as after the line, "/api/home/config") to
/// the handler that builds its envelope. Thread-safe; tests may replace a handler at any time.
class RouteTable {
public:
    /// One deciphered request.
    struct Request {
        std::string path;
        /// The parameters as the client sent them, in their order.
        Json params;
        /// The "token" parameter; empty when absent or not a text.
        std::string token;
        /// The listener it came in on.
        int line = 0;
    };

    /// The envelope to encipher and the HTTP status to send it with.
    struct Reply {
        Json envelope;
        int httpStatus = 200;
    };

    using Handler = std::function<Reply(const Request&)>;

    void add(const std::string& path, Handler handler);
    void remove(const std::string& path);
    /// The handler of `path`; nullopt when no route has that path.
    std::optional<Handler> find(const std::string& path) const;
    std::vector<std::string> paths() const;

    /// {"status": status, "msg": msg, "data": data}, in that order.
    static Json envelope(int status, const std::string& msg, Json data);
    /// Success: status 1 and an empty message.
    static Reply ok(Json data);
    /// A refusal: status 0, the message, data null.
    static Reply refuse(const std::string& msg);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
};
