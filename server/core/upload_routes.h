#pragma once

#include "model/json.h"

#include <map>
#include <mutex>
#include <string>

namespace httplib {
class Server;
} // namespace httplib

class StandinServer;

/// The picture and video upload servers ("/upload/image", "/upload/video": multipart forms whose
/// field order, signs and file parts are checked) and the pre-signed PUT ("/r2/NAME"), on the file
/// server. Each request is logged with what arrived: "fields" (name, and "value" of a text part or
/// "filename", "content_type" and "size" of a file part), "sign_ok", and for the PUT
/// "content_length", "size" and "query".
class UploadRoutes {
public:
    /// A way an upload endpoint misbehaves.
    struct Mode {
        /// 0: the normal reply; otherwise this HTTP status with a short JSON body.
        int status = 0;
        /// Milliseconds to wait after the body has arrived, before answering.
        int delayMs = 0;
    };

    static constexpr const char* kImagePath = "/upload/image";
    static constexpr const char* kVideoPath = "/upload/video";
    static constexpr const char* kPutPrefix = "/r2/";

    /// Adds the routes to the file server of `server`.
    void install(httplib::Server& http, StandinServer& server);

    /// Sets the mode of `path` (kImagePath, kVideoPath or kPutPrefix for every PUT).
    void setMode(const std::string& path, Mode mode);
    void clearModes();

private:
    Mode mode(const std::string& path) const;

    mutable std::mutex m_mutex;
    std::map<std::string, Mode> m_modes;
};
