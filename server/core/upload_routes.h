#pragma once

#include "model/json.h"

#include <cstddef>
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
/// "content_length", "size" and "query". An accepted picture is then served enciphered at the
/// path the reply names, an accepted video as it came; a video put to an address that
/// `presignedUrl` made is served at `kPublicVideoPrefix` + NAME. Besides the modes, each path
/// plays its fault switch ("delay:MS", "refusal[:msg]", "http404", "http502", "html").
class UploadRoutes {
public:
    /// A way an upload endpoint misbehaves.
    struct Mode {
        /// 0: the normal reply; otherwise this HTTP status with a short JSON body.
        int status = 0;
        /// Milliseconds to wait after the body has arrived, before answering.
        int delayMs = 0;
    };

    /// The largest picture and video each upload takes: what the editors' toolbar lets through.
    static constexpr size_t kMaxPictureBytes = size_t(2) << 20;
    static constexpr size_t kMaxVideoBytes = size_t(500) << 20;

    static constexpr const char* kImagePath = "/upload/image";
    static constexpr const char* kVideoPath = "/upload/video";
    static constexpr const char* kPutPrefix = "/r2/";
    static constexpr const char* kPublicVideoPrefix = "/video/r2/";
    static constexpr const char* kImageStore = "/upload/img/";
    static constexpr const char* kVideoStore = "/upload/mp4/";

    /// A pre-signed address for the object `name`, valid until `expires` (Unix seconds):
    /// "<files>/r2/NAME?expires=..&sig=..". Without a mode, a PUT must carry such a signature.
    static std::string presignedUrl(const std::string& filesUrl, const std::string& name,
                                    long long expires);
    /// The signature of a pre-signed address: HMAC-SHA256 with this process's own secret.
    static std::string presignature(const std::string& name, long long expires);
    /// `key` without its first "head", as both sides sign with it.
    static std::string usedKey(const std::string& key);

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
