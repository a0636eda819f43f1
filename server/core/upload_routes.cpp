#include "core/upload_routes.h"

#include "build_settings.h"
#include "core/envelope_codec.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <httplib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Part {
    httplib::MultipartFormData head;
    size_t size = 0;
};

std::string md5(const std::string& text) {
    return EncDecrypt::md5(QString::fromStdString(text)).toStdString();
}

std::string sha256(const std::string& text) {
    return EncDecrypt::toSha256(QString::fromStdString(text)).toStdString();
}

// The key as the configuration hands it to the client, and the key both sides sign with.
std::string signingKey(const StandinServer& server, const char* name) {
    const Json& config = server.fixtures().get("config");
    std::string key;
    if (config.is_object() && config.contains("config") && config["config"].is_object())
        key = config["config"].value(name, std::string());
    if (const size_t at = key.find("head"); at != std::string::npos)
        key.erase(at, 4);
    return key;
}

std::vector<Part> readParts(const httplib::ContentReader& reader) {
    std::vector<Part> parts;
    reader(
        [&](const httplib::MultipartFormData& head) {
            parts.push_back({head, 0});
            return true;
        },
        [&](const char* data, size_t length) {
            if (!parts.empty()) {
                Part& part = parts.back();
                part.size += length;
                if (part.head.filename.empty())
                    part.head.content.append(data, length);
            }
            return true;
        });
    return parts;
}

Json describe(const std::vector<Part>& parts) {
    Json fields = Json::array();
    for (const Part& p : parts) {
        Json f = Json::object();
        f["name"] = p.head.name;
        if (p.head.filename.empty()) {
            f["value"] = p.head.content;
        } else {
            f["filename"] = p.head.filename;
            f["content_type"] = p.head.content_type;
            f["size"] = p.size;
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

std::string value(const std::vector<Part>& parts, const std::string& name) {
    for (const Part& p : parts) {
        if (p.head.name == name)
            return p.head.content;
    }
    return {};
}

std::vector<std::string> names(const std::vector<Part>& parts) {
    std::vector<std::string> out;
    for (const Part& p : parts)
        out.push_back(p.head.name);
    return out;
}

void wait(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void answer(httplib::Response& res, int status, const Json& body, const char* contentType) {
    res.status = status;
    res.set_content(EnvelopeCodec::dump(body), contentType);
}

} // namespace

void UploadRoutes::setMode(const std::string& path, Mode mode) {
    std::lock_guard lock(m_mutex);
    m_modes[path] = mode;
}

void UploadRoutes::clearModes() {
    std::lock_guard lock(m_mutex);
    m_modes.clear();
}

UploadRoutes::Mode UploadRoutes::mode(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_modes.find(path);
    return it == m_modes.end() ? Mode{} : it->second;
}

void UploadRoutes::install(httplib::Server& http, StandinServer& server) {
    const auto form = [this, &server](const char* path, bool video) {
        return [this, &server, path, video](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
            Json entry = Json::object();
            entry["line"] = -1;
            entry["method"] = req.method;
            entry["path"] = path;
            entry["content_type"] = req.get_header_value("Content-Type");
            entry["params"] = nullptr;
            const std::vector<Part> parts =
                req.is_multipart_form_data() ? readParts(reader) : std::vector<Part>{};
            entry["fields"] = describe(parts);

            bool ok = false;
            std::string stored;
            if (!video) {
                const std::string key = signingKey(server, "upload_img_key");
                const std::string id = value(parts, "id");
                ok = names(parts) == std::vector<std::string>{"id", "position", "sign", "cover"} &&
                     value(parts, "position") == "upload" && !id.empty() &&
                     value(parts, "sign") == md5(sha256("id=" + id + "&position=upload" + key));
                stored = "/upload/img/" + md5(id) + ".jpg";
            } else {
                const std::string key = signingKey(server, "upload_mp4_key");
                const std::string ts = value(parts, "timestamp");
                const Part& file = parts.size() == 4 ? parts[3] : Part{};
                ok = names(parts) ==
                         std::vector<std::string>{"timestamp", "uuid", "sign", "video"} &&
                     !ts.empty() && value(parts, "uuid") == BuildSettings::videoUploadId &&
                     value(parts, "sign") == md5(ts + key) &&
                     file.head.filename == md5(ts) + ".mp4" &&
                     file.head.content_type == "video/mp4";
                stored = "/upload/mp4/" + md5(ts) + ".mp4";
            }
            entry["sign_ok"] = ok;

            const Mode m = mode(path);
            wait(m.delayMs);
            if (m.status != 0) {
                answer(res, m.status, Json{{"code", 0}, {"msg", "upload refused"}},
                       "application/json");
            } else if (ok) {
                // Labelled as text on purpose: clients must read the bytes whatever the label.
                answer(res, 200, Json{{"code", 1}, {"msg", stored}}, "text/plain; charset=utf-8");
            } else {
                answer(res, 200, Json{{"code", 0}, {"msg", "签名错误"}},
                       "text/plain; charset=utf-8");
            }
            entry["status"] = res.status;
            server.log().append(std::move(entry));
        };
    };
    http.Post(kImagePath, form(kImagePath, false));
    http.Post(kVideoPath, form(kVideoPath, true));

    http.Put(R"(/r2/(.+))", [this, &server](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
        Json entry = Json::object();
        entry["line"] = -1;
        entry["method"] = req.method;
        entry["path"] = req.path;
        entry["content_type"] = req.get_header_value("Content-Type");
        entry["params"] = nullptr;
        entry["content_length"] = req.get_header_value("Content-Length");
        std::string query;
        for (const auto& [k, v] : req.params)
            query += (query.empty() ? "" : "&") + k + "=" + v;
        entry["query"] = query;
        size_t size = 0;
        reader([&](const char*, size_t length) {
            size += length;
            return true;
        });
        entry["size"] = size;
        const Mode m = mode(kPutPrefix);
        wait(m.delayMs);
        res.status = m.status != 0 ? m.status : 200;
        if (res.status != 200)
            res.set_content("<Error><Code>AccessDenied</Code></Error>", "application/xml");
        entry["status"] = res.status;
        server.log().append(std::move(entry));
    });
}
