/*
 * Receives pictures and videos over HTTP, checks them, and publishes the accepted bytes on the
 * file server through putFile. The two form handlers follow one path: read all parts, log them,
 * let the fault switch answer first, then check names, values, sign and file in turn, leaving at
 * the first failure. The PUT handler works from the buffered body and a signature that
 * presignedUrl made with the same process-wide secret. All three hold a Logged object, so the
 * request log gets its entry on whichever return the handler takes.
 */
#include "core/upload_service.h"

#include "build_settings.h"
#include "core/demo_media.h"
#include "core/envelope_codec.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

// 2097152 bytes; a picture of exactly this size is still accepted.
constexpr size_t kMaxPicture = 2u << 20;

// One multipart part. An empty filename marks it as a text field whose value is in bytes.
struct Part {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string bytes;
};

// Two lowercase digits for each byte, high half first: the byte 0xA7 gives "a7".
std::string toHex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string md5(const std::string& text) {
    return EncDecrypt::md5(QByteArray::fromStdString(text)).toStdString();
}

std::string sha256(const std::string& text) {
    return EncDecrypt::toSha256(QString::fromStdString(text)).toStdString();
}

// The sizes must be compared first, because CRYPTO_memcmp reads a.size() bytes from both sides.
// Its running time does not depend on where the bytes differ, which suits comparing signatures.
bool same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Drawn once, on first use, and kept for the life of the process. Addresses signed before a
// restart therefore no longer verify afterwards.
const std::string& secret() {
    static const std::string s = [] {
        unsigned char raw[32];
        RAND_bytes(raw, sizeof raw);
        return std::string(reinterpret_cast<const char*>(raw), sizeof raw);
    }();
    return s;
}

long long nowSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

// Collects the parts in the order they arrive, which namesAre relies on. The first callback opens
// a part and the second appends each chunk to the newest one, since a body may come in many
// pieces. A part that grows past 64 MiB makes the callback return false, which stops the reading
// and leaves ok false; the parts gathered so far are still returned for the log.
std::vector<Part> readParts(const httplib::ContentReader& reader, bool* ok) {
    std::vector<Part> parts;
    *ok = reader(
        [&](const httplib::MultipartFormData& file) {
            parts.push_back({file.name, file.filename, file.content_type, {}});
            return true;
        },
        [&](const char* data, size_t length) {
            if (parts.empty())
                return false;
            parts.back().bytes.append(data, length);
            return parts.back().bytes.size() <= (64u << 20);
        });
    return parts;
}

// What arrived, for the request log: the text fields and, for the file, its name, type and size.
Json described(const std::vector<Part>& parts) {
    Json out = Json::array();
    for (const auto& p : parts) {
        Json e = Json::object();
        e["name"] = p.name;
        // The filename decides the form of the entry. For a file only the size is logged, so the
        // log does not fill up with media bytes.
        if (p.filename.empty()) {
            e["value"] = p.bytes;
        } else {
            e["filename"] = p.filename;
            e["content_type"] = p.contentType;
            e["size"] = p.bytes.size();
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Count, spelling and order must all match, so callers can then use fixed indexes such as parts[3]
// without further tests.
bool namesAre(const std::vector<Part>& parts, std::initializer_list<const char*> names) {
    if (parts.size() != names.size())
        return false;
    size_t i = 0;
    for (const char* n : names)
        if (parts[i++].name != n)
            return false;
    return true;
}

// The limit of 16 digits keeps std::stoll within range: the largest value, 9999999999999999, is
// far below the limit of a long long. Signs, spaces and empty text fail.
bool digitsOnly(const std::string& s) {
    return !s.empty() && s.size() <= 16 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The key sits one level down, in an object "config" inside the fixture "config". If either is not
// an object, or the key is absent, the result is an empty string.
std::string configKey(StandinServer& server, const char* key) {
    const Json& config = server.fixtures().get("config");
    if (!config.is_object() || !config.value("config", Json()).is_object())
        return {};
    return UploadService::usedKey(config["config"].value(key, std::string()));
}

// The outcome travels in "code" (1 accepted, 0 refused) while the HTTP status stays 200, so a
// client must read the body to learn of a refusal.
void answer(httplib::Response& res, int code, const std::string& msg) {
    Json out = Json::object();
    out["code"] = code;
    out["msg"] = msg;
    res.status = 200;
    res.set_content(EnvelopeCodec::dump(out), "application/json");
}

// Plays the path's fault switch; true when it answered in place of the upload.
bool playFault(StandinServer& server, const std::string& path, httplib::Response& res,
               Json& entry) {
    const std::optional<Fault> fault = server.faults().take(path);
    if (!fault)
        return false;
    entry["fault"] = fault->name();
    // The wait comes before the kind is examined, so a fault that is only a delay pauses here,
    // then returns false and the upload continues normally.
    if (fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    switch (fault->kind) {
    case Fault::Kind::None:
        return false;
    case Fault::Kind::Refusal:
        answer(res, 0, fault->msg);
        return true;
    case Fault::Kind::NotFound:
        res.status = 404;
        res.set_content("not found", "text/plain");
        return true;
    case Fault::Kind::Html:
        res.status = 200;
        res.set_content("<html><body>upload maintenance</body></html>", "text/html");
        return true;
    // Any kind not listed above answers as a bad gateway.
    default:
        res.status = 502;
        res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        return true;
    }
}

// Writes its entry to the server's log when it is destroyed, by which time the handler has set the
// final status. It holds references, so the server and the response must outlive it.
struct Logged {
    StandinServer& server;
    Json entry;
    httplib::Response& res;
    ~Logged() {
        entry["status"] = res.status;
        server.log().append(std::move(entry));
    }
};

// Fills in what is known before the body is read; "params" stays null until the handler sets it.
// The object is built directly in the caller's variable, so its destructor logs the request once.
Logged logged(StandinServer& server, const httplib::Request& req, httplib::Response& res) {
    Json entry = Json::object();
    entry["line"] = -1;
    entry["method"] = req.method;
    entry["path"] = req.path;
    entry["content_type"] = req.get_header_value("Content-Type");
    entry["params"] = nullptr;
    return Logged{server, std::move(entry), res};
}

} // namespace

// Removes one occurrence only: "ab-head-cd" becomes "ab--cd" and "headhead1" becomes "head1". A
// key without the word comes back unchanged.
std::string UploadService::usedKey(const std::string& key) {
    std::string out = key;
    const size_t at = out.find("head");
    if (at != std::string::npos)
        out.erase(at, 4);
    return out;
}

// The newline keeps name and time apart; without it, "a1" with 23 and "a" with 123 would sign the
// same text. The 32 bytes of the digest become 64 hex digits.
std::string UploadService::presignature(const std::string& name, long long expires) {
    const std::string text = name + "\n" + std::to_string(expires);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    HMAC(EVP_sha256(), secret().data(), int(secret().size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &n);
    return toHex(mac, n);
}

// The name enters the address exactly as given and is not escaped. It must be non-empty and hold
// no slash, or handlePut refuses the address.
std::string UploadService::presignedUrl(const std::string& filesUrl, const std::string& name,
                                        long long expires) {
    return filesUrl + kPutPrefix + name + "?expires=" + std::to_string(expires) +
           "&sig=" + presignature(name, expires);
}

void UploadService::handleImage(StandinServer& server, const httplib::Request& req,
                                httplib::Response& res, const httplib::ContentReader& reader) {
    Logged log = logged(server, req, res);
    bool ok = false;
    const std::vector<Part> parts = readParts(reader, &ok);
    log.entry["params"] = described(parts);
    // Runs after the body has been read and described, so even a faulted request is logged with
    // what it carried.
    if (playFault(server, kImagePath, res, log.entry))
        return;
    const auto refuse = [&](const std::string& why, const std::string& msg) {
        log.entry["error"] = why;
        answer(res, 0, msg);
    };
    if (!ok || !namesAre(parts, {"id", "position", "sign", "cover"}))
        return refuse("fields are not id, position, sign, cover", "上传参数错误");
    const std::string& id = parts[0].bytes;
    if (!digitsOnly(id) || parts[1].bytes != "upload")
        return refuse("bad id or position", "上传参数错误");
    const std::string key = configKey(server, "upload_img_key");
    // For id 12 the signed text is "id=12&position=upload" with the key directly behind it, hashed
    // with SHA-256 and that result with MD5. The id was limited to digits above, so it cannot
    // bring in extra fields.
    if (!same(parts[2].bytes, md5(sha256("id=" + id + "&position=upload" + key))))
        return refuse("bad sign", "签名错误");
    const Part& file = parts[3];
    // "a.b.png" gives "png"; a name without a dot counts as its own extension. The comparison with
    // the content type respects case, so "a.PNG" needs "image/PNG".
    const size_t dot = file.filename.rfind('.');
    const std::string ext =
        dot == std::string::npos ? file.filename : file.filename.substr(dot + 1);
    if (file.filename.empty() || file.contentType != "image/" + ext)
        return refuse("content type does not follow the file name", "图片格式错误");
    if (file.bytes.empty() || file.bytes.size() > kMaxPicture)
        return refuse("empty or too large", "图片不能超过 2M");
    // Lowered only for the stored name. The cast matters because std::tolower is undefined for
    // negative char values.
    std::string lower;
    for (char c : ext)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (const char* e : {"jpg", "jpeg", "png", "gif", "webp", "bmp"})
        known = known || lower == e;
    // Named by the MD5 of the plain bytes, so the same picture with the same extension gets the
    // same path. An extension outside the list is accepted but stored as "img", which keeps
    // client-chosen text out of the path.
    const std::string stored =
        std::string(kImageStore) + md5(file.bytes) + "." + (known ? lower : std::string("img"));
    // The bytes are no longer a readable image once enciphered, hence the generic content type.
    server.putFile(stored, DemoMedia::encipher(file.bytes), "application/octet-stream");
    answer(res, 1, stored);
}

void UploadService::handleVideo(StandinServer& server, const httplib::Request& req,
                                httplib::Response& res, const httplib::ContentReader& reader) {
    Logged log = logged(server, req, res);
    bool ok = false;
    const std::vector<Part> parts = readParts(reader, &ok);
    log.entry["params"] = described(parts);
    if (playFault(server, kVideoPath, res, log.entry))
        return;
    const auto refuse = [&](const std::string& why, const std::string& msg) {
        log.entry["error"] = why;
        answer(res, 0, msg);
    };
    if (!ok || !namesAre(parts, {"timestamp", "uuid", "sign", "video"}))
        return refuse("fields are not timestamp, uuid, sign, video", "上传参数错误");
    const std::string& m = parts[0].bytes;
    if (!digitsOnly(m) || parts[1].bytes != BuildSettings::videoUploadId)
        return refuse("bad timestamp or uuid", "上传参数错误");
    // The sign covers the timestamp and key alone, with a single MD5, unlike the picture form.
    if (!same(parts[2].bytes, md5(m + configKey(server, "upload_mp4_key"))))
        return refuse("bad sign", "签名错误");
    const Part& file = parts[3];
    // The file name must be derived from the timestamp, so this check also fixes the stored path:
    // two uploads with the same timestamp lead to the same address.
    if (file.filename != md5(m) + ".mp4" || file.contentType != "video/mp4")
        return refuse("bad file name or content type", "视频格式错误");
    if (file.bytes.empty())
        return refuse("empty file", "视频不能为空");
    const std::string stored = std::string(kVideoStore) + file.filename;
    server.putFile(stored, file.bytes, "video/mp4");
    answer(res, 1, stored);
}

void UploadService::handlePut(StandinServer& server, const httplib::Request& req,
                              httplib::Response& res) {
    Logged log = logged(server, req, res);
    // "/r2/put/a.mp4" leaves "a.mp4". The path must begin with the prefix, which is cut off by
    // length alone.
    const std::string name = req.path.substr(std::string(kPutPrefix).size());
    Json params = Json::object();
    params["name"] = name;
    params["size"] = req.body.size();
    params["content_length"] = req.get_header_value("Content-Length");
    log.entry["params"] = params;
    // One switch serves every name, as the fault path holds no object name.
    if (playFault(server, kPutFaultPath, res, log.entry))
        return;
    // Refusals here are a 403 with an XML error code, not the JSON answer of the two forms.
    const auto deny = [&](const std::string& why, const char* code) {
        log.entry["error"] = why;
        res.status = 403;
        res.set_content(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>") +
                            code + "</Code></Error>",
                        "application/xml");
    };
    long long expires = 0;
    const std::string e = req.get_param_value("expires");
    // Must precede std::stoll, which throws on text that is not a number.
    if (!digitsOnly(e) || name.empty() || name.find('/') != std::string::npos)
        return deny("bad address", "AccessDenied");
    expires = std::stoll(e);
    if (!same(req.get_param_value("sig"), presignature(name, expires)))
        return deny("bad signature", "SignatureDoesNotMatch");
    // Checked after the signature, so the time compared is one this process signed. An address is
    // still good during the second it expires.
    if (expires < nowSeconds())
        return deny("expired", "AccessDenied");
    if (req.get_header_value("Content-Type") != "video/mp4")
        return deny("content type is not video/mp4", "AccessDenied");
    // Compared as text, so a missing header fails as well as a wrong number. An empty body is
    // refused even when its length is stated correctly as 0.
    if (req.get_header_value("Content-Length") != std::to_string(req.body.size()) ||
        req.body.empty())
        return deny("content length does not match", "IncompleteBody");
    server.putFile(kPublicVideoPrefix + name, req.body, "video/mp4");
    res.status = 200;
}
