#pragma once

// What the stand-in's own files share: its listeners and the replies it writes itself.

#include "core/envelope_codec.h"
#include "core/route_table.h"
#include "core/standin_server.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

struct StandinServer::Listener {
    int index = 0;
    std::unique_ptr<httplib::SSLServer> http;
    std::thread thread;
    int port = 0;
};

namespace StandinReplies {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJson = "application/json";

inline void sendEnvelope(httplib::Response& res, int status, const Json& envelope) {
    res.status = status;
    res.set_content(EnvelopeCodec::encodeReply(envelope), kJson);
}

// Requests the stand-in cannot read are answered in the clear: there is no trusted envelope.
inline void sendPlain(httplib::Response& res, int status, const std::string& msg) {
    res.status = status;
    res.set_content(EnvelopeCodec::dump(RouteTable::envelope(0, msg, nullptr)), kJson);
}

// The request log's entry of a request outside the interface (a file, an upload, a page): no
// line and no parameters.
inline Json fileEntry(const httplib::Request& req, const std::string& path) {
    Json entry = Json::object();
    entry["line"] = -1;
    entry["method"] = req.method;
    entry["path"] = path;
    entry["content_type"] = req.get_header_value("Content-Type");
    entry["params"] = nullptr;
    return entry;
}

} // namespace StandinReplies
