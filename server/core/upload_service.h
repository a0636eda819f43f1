#pragma once

#include <string>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

class StandinServer;

/// The upload servers of the file server: the picture form, the video form (both multipart,
/// their signs checked as the client makes them) and the pre-signed PUT of a video. Each has a
/// fault switch under its own path ("delay:MS" for a slow upload, "refusal[:msg]" for a code-0
/// answer, "http404", "http502", "html").
class UploadService {
public:
    static constexpr const char* kImagePath = "/upload/image";
    static constexpr const char* kVideoPath = "/upload/video";
    /// The pre-signed PUT is "<files>/r2/put/<name>?expires=..&sig=.."; its fault switch is
    /// under this path without the slash at the end.
    static constexpr const char* kPutPrefix = "/r2/put/";
    static constexpr const char* kPutFaultPath = "/r2/put";
    /// Where a video put there is then served.
    static constexpr const char* kPublicVideoPrefix = "/video/r2/";
    /// Where accepted pictures and form videos are served.
    static constexpr const char* kImageStore = "/img/upload/";
    static constexpr const char* kVideoStore = "/video/upload/";

    /// A pre-signed address for `name`, valid until `expires` (Unix seconds).
    static std::string presignedUrl(const std::string& filesUrl, const std::string& name,
                                    long long expires);
    /// The signature of a pre-signed address: HMAC-SHA256 with this process's secret.
    static std::string presignature(const std::string& name, long long expires);

    static void handleImage(StandinServer& server, const httplib::Request& req,
                            httplib::Response& res, const httplib::ContentReader& reader);
    static void handleVideo(StandinServer& server, const httplib::Request& req,
                            httplib::Response& res, const httplib::ContentReader& reader);
    static void handlePut(StandinServer& server, const httplib::Request& req,
                          httplib::Response& res);

    /// `key` without its first "head", as both sides sign with it.
    static std::string usedKey(const std::string& key);
};
