#pragma once

// A small client of the stand-in for its own tests: signed API calls over verified TLS, the
// envelope read back as the program reads it, and plain requests to the file server.

#include "core/envelope_codec.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <httplib.h>

#include <memory>
#include <string>

namespace StandinClient {

struct Answer {
    int status = 0; // 0: no answer
    std::string body;
    std::string contentType;
};

inline Json identity(const std::string& token = "") {
    Json m = Json::object();
    m["oauth_id"] = "d41d8cd98f00b204e9800998ecf8427e";
    m["bundleId"] = "com.pwa.vexa";
    m["version"] = "1.4.0";
    m["oauth_type"] = "windows";
    m["token"] = token;
    return m;
}

inline int filesPort(const StandinServer& server) {
    const std::string url = server.filesUrl();
    return std::stoi(url.substr(url.rfind(':') + 1));
}

inline std::unique_ptr<httplib::SSLClient> client(const StandinServer& server, int port) {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    c->set_ca_cert_path(server.caFile().c_str());
    c->enable_server_certificate_verification(true);
    c->set_read_timeout(10, 0);
    return c;
}

inline Answer from(const httplib::Result& res) {
    if (!res)
        return {};
    return {res->status, res->body, res->get_header_value("Content-Type")};
}

/// POSTs the signed envelope of the identity, `token` and `params` (in their order).
inline Answer call(const StandinServer& server, const std::string& path, const Json& params,
                   const std::string& token = "", int line = 0) {
    Json all = identity(token);
    for (const auto& [k, v] : params.items())
        all[k] = v;
    const QByteArray body =
        EncDecrypt::encryptReqParams(QByteArray::fromStdString(EnvelopeCodec::dump(all)));
    auto c = client(server, server.linePort(line));
    return from(c->Post((std::string(StandinServer::kApiPrefix) + path).c_str(), body.toStdString(),
                        "application/x-www-form-urlencoded;charset=utf-8"));
}

/// The envelope of a reply, read as the program reads it; null when it cannot be read.
inline Json envelope(const Answer& a) {
    const Json reply = Json::parse(a.body, nullptr, false);
    if (!reply.is_object())
        return {};
    const auto text = EncDecrypt::decryptResData(reply);
    if (!text)
        return {};
    return Json::parse(text->toStdString(), nullptr, false);
}

inline Json callEnvelope(const StandinServer& server, const std::string& path, const Json& params,
                         const std::string& token = "") {
    return envelope(call(server, path, params, token));
}

inline Answer get(const StandinServer& server, const std::string& pathAndQuery) {
    auto c = client(server, filesPort(server));
    return from(c->Get(pathAndQuery.c_str()));
}

} // namespace StandinClient
