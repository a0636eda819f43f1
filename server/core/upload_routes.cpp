/*
 * Receives picture and video uploads as signed multipart forms, and videos also as a PUT to a
 * pre-signed address, and hands what it accepts to the server's file map to be served. A request
 * is first read to its end and described in a log entry. A fault switch may then answer in its
 * place, then a mode set for the endpoint, and only after these does the verdict on the upload
 * itself decide the reply. Each path through the handlers sets the status before it appends the
 * entry to the log, since appending moves the entry away.
 */
#include "core/upload_routes.h"

#include "build_settings.h"
#include "core/demo_media.h"
#include "core/envelope_codec.h"
#include "core/standin_internal.h"
#include "core/standin_server.h"
#include "net/enc_decrypt.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxPicture = UploadRoutes::kMaxPictureBytes;
constexpr size_t kMaxVideo = UploadRoutes::kMaxVideoBytes;

// One part of a form. The text of a plain field collects in head.content and the data of a file in
// `bytes`; `size` counts all bytes received, including those dropped past the limit, so it can be
// larger than what is kept.
struct Part {
    httplib::MultipartFormData head;
    size_t size = 0;
    std::string bytes;
};

// Works on the raw bytes, so it also serves for whole picture files; sha256() below goes through
// QString and suits text only.
std::string md5(const std::string& text) {
    return EncDecrypt::md5(QByteArray::fromStdString(text)).toStdString();
}

std::string sha256(const std::string& text) {
    return EncDecrypt::toSha256(QString::fromStdString(text)).toStdString();
}

// The sizes must be compared first, because CRYPTO_memcmp reads the same number of bytes from both
// strings.
bool same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The key as the configuration hands it to the client, and the key both sides sign with.
std::string signingKey(const StandinServer& server, const char* name) {
    // A configuration without the nested "config" object, or without the named member, gives an
    // empty key instead of an error.
    const Json& config = server.fixtures().get("config");
    std::string key;
    if (config.is_object() && config.contains("config") && config["config"].is_object())
        key = config["config"].value(name, std::string());
    return UploadRoutes::usedKey(key);
}

// Both callbacks return true whatever arrives, so an upload over the limit is still read to its
// end and gets a proper refusal instead of a broken connection. Only the data past `limit` is not
// stored.
std::vector<Part> readParts(const httplib::ContentReader& reader, size_t limit) {
    std::vector<Part> parts;
    reader(
        [&](const httplib::MultipartFormData& head) {
            parts.push_back({head, 0, {}});
            return true;
        },
        [&](const char* data, size_t length) {
            if (!parts.empty()) {
                Part& part = parts.back();
                part.size += length;
                if (part.head.filename.empty())
                    part.head.content.append(data, length);
                else if (part.size <= limit)
                    part.bytes.append(data, length);
            }
            return true;
        });
    return parts;
}

// The log shows the text of plain fields but only name, type and size of files, which keeps upload
// data out of it.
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

// Gives the first part of that name. A missing field and a file part both give an empty string, as
// file data is not kept in head.content.
std::string value(const std::vector<Part>& parts, const std::string& name) {
    for (const Part& p : parts) {
        if (p.head.name == name)
            return p.head.content;
    }
    return {};
}

// The names in the order received. Comparing this list with the expected one checks order, count
// and duplicates at once.
std::vector<std::string> names(const std::vector<Part>& parts) {
    std::vector<std::string> out;
    for (const Part& p : parts)
        out.push_back(p.head.name);
    return out;
}

// The limit of 16 digits keeps the number well inside a long long, so std::stoll on a string that
// passed can neither throw nor overflow. An empty string does not pass.
bool digitsOnly(const std::string& s) {
    return !s.empty() && s.size() <= 16 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void wait(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void answer(httplib::Response& res, int status, const Json& body, const char* contentType) {
    res.status = status;
    res.set_content(EnvelopeCodec::dump(body), contentType);
}

// Plays the fault switch of `path`; true when it answered in place of the upload.
bool playFault(StandinServer& server, const std::string& path, httplib::Response& res,
               Json& entry) {
    // Runs after the request has been read, so the client can finish sending before it gets the
    // fault's reply.
    const std::optional<Fault> fault = server.faults().take(path);
    if (!fault)
        return false;
    entry["fault"] = fault->name();
    // The delay comes before the kind is looked at, so a fault of kind None with a delay gives a
    // slow upload that is otherwise handled as usual.
    wait(fault->delayMs);
    switch (fault->kind) {
    case Fault::Kind::None:
    case Fault::Kind::NoCursor: // an upload's reply has no cursor to drop
        return false;
    case Fault::Kind::Refusal:
        answer(res, 200, Json{{"code", 0}, {"msg", fault->msg}}, "text/plain; charset=utf-8");
        return true;
    case Fault::Kind::NotFound:
        res.status = 404;
        res.set_content("not found", "text/plain");
        return true;
    case Fault::Kind::Html:
        res.status = 200;
        res.set_content("<html><body>upload maintenance</body></html>", "text/html");
        return true;
    case Fault::Kind::Oversize:
    case Fault::Kind::OversizeChunked: {
        // A JSON map of the size asked for, made as the client reads it.
        static constexpr std::string_view kHead = R"({"data":")";
        static constexpr std::string_view kTail = R"("})";
        // A negative size counts as 0, and the total is at least the 11 bytes of head and tail,
        // which gives {"data":""}. For 20 bytes the reply is 9 of head, 9 times the letter A and 2
        // of tail, so it is valid JSON at each size.
        const size_t total =
            std::max<size_t>(size_t(std::max(0LL, fault->bytes)), kHead.size() + kTail.size());
        // Makes the piece at `offset` on demand, at most 64 KiB per call, so that a huge reply
        // never sits in memory as a whole. It depends only on the offset and keeps no state
        // between calls.
        auto produce = [total](size_t offset, size_t length, httplib::DataSink& sink) {
            const size_t end = std::min(total, offset + std::min<size_t>(length, 64 * 1024));
            std::string piece;
            piece.reserve(end - offset);
            for (size_t at = offset; at < end; ++at) {
                if (at < kHead.size())
                    piece += kHead[at];
                else if (at >= total - kTail.size())
                    piece += kTail[at - (total - kTail.size())];
                else
                    piece += 'A';
            }
            return sink.write(piece.data(), piece.size());
        };
        res.status = 200;
        // Oversize announces its length, so a client can refuse from the header; the chunked kind
        // announces none, so the client has to count while it reads.
        if (fault->kind == Fault::Kind::Oversize) {
            res.set_content_provider(total, "application/json; charset=utf-8", produce);
        } else {
            res.set_chunked_content_provider(
                "application/json; charset=utf-8",
                [produce, total](size_t offset, httplib::DataSink& sink) {
                    // Without an announced length, the body ends only when done() is called, once
                    // `total` bytes have gone out.
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    return produce(offset, 64 * 1024, sink);
                });
        }
        return true;
    }
    // The remaining fault kinds have no special form for uploads and all come out as a bad
    // gateway.
    default:
        res.status = 502;
        res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        return true;
    }
}

// Drawn at random on first use and kept for the life of the process, so servers in one process
// accept each other's pre-signed addresses, while those from an earlier run no longer verify.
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

// The picture's extension in lower case when it is a picture format, else "img".
std::string storedExtension(const std::string& ext) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes outside ASCII can have. "JPG" becomes "jpg", while "svg" is not in the list and
    // gives "img".
    std::string lower;
    for (char c : ext)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {"jpg", "jpeg", "png", "gif", "webp", "bmp"})
        if (lower == e)
            return lower;
    return "img";
}

} // namespace

// Takes out only the first "head", wherever it stands: "abheadcd" gives "abcd", and "headhead1"
// gives "head1". A key without it is returned as it is.
std::string UploadRoutes::usedKey(const std::string& key) {
    std::string out = key;
    if (const size_t at = out.find("head"); at != std::string::npos)
        out.erase(at, 4);
    return out;
}

std::string UploadRoutes::presignature(const std::string& name, long long expires) {
    // The line break keeps the two values apart. Without it, name "a1" with expiry 2 and name "a"
    // with expiry 12 would both sign the text "a12".
    const std::string text = name + "\n" + std::to_string(expires);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    HMAC(EVP_sha256(), secret().data(), int(secret().size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &n);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        // High half first, then the low half: the byte 0xa7 gives "a7", and the 32 bytes of the
        // MAC give 64 characters.
        out += digits[mac[i] >> 4];
        out += digits[mac[i] & 15];
    }
    return out;
}

// `expires` is in seconds since the Unix epoch, as the PUT handler compares it with the system
// clock. `name` goes into the address without escaping and must not contain a slash, which that
// handler refuses.
std::string UploadRoutes::presignedUrl(const std::string& filesUrl, const std::string& name,
                                       long long expires) {
    return filesUrl + kPutPrefix + name + "?expires=" + std::to_string(expires) +
           "&sig=" + presignature(name, expires);
}

void UploadRoutes::setMode(const std::string& path, Mode mode) {
    std::lock_guard lock(m_mutex);
    m_modes[path] = mode;
}

void UploadRoutes::clearModes() {
    std::lock_guard lock(m_mutex);
    m_modes.clear();
}

// Returns a copy, so the lock is not held while a handler waits out the mode's delay. A path
// without an entry gets a default Mode.
UploadRoutes::Mode UploadRoutes::mode(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_modes.find(path);
    return it == m_modes.end() ? Mode{} : it->second;
}

// The handlers keep `this` and a reference to `server`, so both must outlive `http`. One lambda
// builds both form handlers, with `video` choosing the limit, the fields and the checks.
void UploadRoutes::install(httplib::Server& http, StandinServer& server) {
    const auto form = [this, &server](const char* path, bool video) {
        return [this, &server, path, video](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
            Json entry = StandinReplies::fileEntry(req, path);
            // A request that is not a multipart form gives no parts. It then fails the check of
            // the field names and is refused like a bad signature.
            std::vector<Part> parts = req.is_multipart_form_data()
                                          ? readParts(reader, video ? kMaxVideo : kMaxPicture)
                                          : std::vector<Part>{};
            entry["fields"] = describe(parts);

            bool ok = false;
            // The signature error is the starting value, so wrong names, order or field values are
            // reported the same way. The checks of type and size replace it only when the
            // signature part has passed.
            std::string stored, refusal = "签名错误", served;
            // Stands in for the file when the form does not have exactly four parts, so that the
            // code below can read `file` either way; the comparison of the names has then already
            // made `ok` false.
            static const Part kNoFile;
            Part* const filePart = parts.size() == 4 ? &parts[3] : nullptr;
            const Part& file = filePart ? *filePart : kNoFile;
            if (!video) {
                const std::string key = signingKey(server, "upload_img_key");
                const std::string id = value(parts, "id");
                // The signed text is rebuilt from the received id and the fixed position: for id 7
                // it is "id=7&position=upload" followed by the key, put through sha256 and then
                // md5. The client must use the same order of fields.
                ok = names(parts) == std::vector<std::string>{"id", "position", "sign", "cover"} &&
                     value(parts, "position") == "upload" && digitsOnly(id) &&
                     same(value(parts, "sign"), md5(sha256("id=" + id + "&position=upload" + key)));
                // The type is "image/" and the name's part after its last dot, as it was named.
                const std::string& name = file.head.filename;
                // A name without a dot counts as the extension as a whole. The comparison is
                // case-sensitive: "a.PNG" needs the type "image/PNG", although it is stored with
                // ".png".
                const size_t dot = name.rfind('.');
                const std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
                if (ok && (name.empty() || file.head.content_type != "image/" + ext)) {
                    ok = false;
                    refusal = "图片格式错误";
                } else if (ok && (file.size == 0 || file.size > kMaxPicture)) {
                    ok = false;
                    refusal = "图片不能超过 2M";
                }
                // The name comes from the picture's plain content, so the same picture sent twice
                // with the same extension lands on the same path. What is served there is the
                // enciphered form, hence the general binary type in putFile() below.
                stored = kImageStore + md5(file.bytes) + "." + storedExtension(ext);
                served = DemoMedia::encipher(file.bytes);
            } else {
                const std::string key = signingKey(server, "upload_mp4_key");
                const std::string ts = value(parts, "timestamp");
                // The signature is the md5 of the timestamp followed by the key, without the
                // sha256 step that pictures have. The file name must be the md5 of the same
                // timestamp, which ties the file to the signed field.
                ok = names(parts) ==
                         std::vector<std::string>{"timestamp", "uuid", "sign", "video"} &&
                     digitsOnly(ts) && value(parts, "uuid") == BuildSettings::videoUploadId &&
                     same(value(parts, "sign"), md5(ts + key)) &&
                     file.head.filename == md5(ts) + ".mp4" &&
                     file.head.content_type == "video/mp4";
                if (ok && (file.size == 0 || file.size > kMaxVideo)) {
                    ok = false;
                    refusal = "视频为空或过大";
                }
                // The path depends on the timestamp alone and not on the content, so a second
                // video with the same timestamp replaces the first.
                stored = kVideoStore + md5(ts) + ".mp4";
                // A video is kept once: the bytes move from the form to the file served.
                if (filePart)
                    served = std::move(filePart->bytes);
            }
            // Wider than its name: it is also false when the signature matched but the type or
            // size was refused.
            entry["sign_ok"] = ok;

            // Faults come after the checks, so the log shows the fields and the verdict even for
            // an upload that a fault answered. Nothing is stored in that case.
            if (playFault(server, path, res, entry)) {
                entry["status"] = res.status;
                server.log().append(std::move(entry));
                return;
            }
            const Mode m = mode(path);
            wait(m.delayMs);
            // A status set by the mode overrules the verdict, and the file is not stored. The body
            // carries code 0 even if that status is 200.
            if (m.status != 0) {
                answer(res, m.status, Json{{"code", 0}, {"msg", "upload refused"}},
                       "application/json");
            } else if (ok) {
                // Stored before the reply is written, so the client can fetch the path as soon as
                // it learns it.
                server.putFile(stored, std::move(served),
                               video ? "video/mp4" : "application/octet-stream");
                // Labelled as text on purpose: clients must read the bytes whatever the label.
                answer(res, 200, Json{{"code", 1}, {"msg", stored}}, "text/plain; charset=utf-8");
            } else {
                answer(res, 200, Json{{"code", 0}, {"msg", refusal}}, "text/plain; charset=utf-8");
            }
            entry["status"] = res.status;
            server.log().append(std::move(entry));
        };
    };
    http.Post(kImagePath, form(kImagePath, false));
    http.Post(kVideoPath, form(kVideoPath, true));

    http.Put(R"(/r2/(.+))", [this, &server](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader) {
        Json entry = StandinReplies::fileEntry(req, req.path);
        entry["content_length"] = req.get_header_value("Content-Length");
        std::string query;
        // Rebuilt from the decoded parameters, so the logged query is ordered by key and has no
        // escapes; it can differ from the text that was sent.
        for (const auto& [k, v] : req.params)
            query += (query.empty() ? "" : "&") + k + "=" + v;
        entry["query"] = query;
        size_t size = 0;
        std::string body;
        // As in readParts(), the body is read to its end and counted in full, but kept only up to
        // the limit.
        reader([&](const char* data, size_t length) {
            size += length;
            if (size <= kMaxVideo)
                body.append(data, length);
            return true;
        });
        entry["size"] = size;
        // The last step of each path through this handler: it takes the status from `res`, so that
        // must be set by then, and it moves `entry` away, so nothing may be added afterwards.
        const auto finish = [&] {
            entry["status"] = res.status;
            server.log().append(std::move(entry));
        };
        if (playFault(server, kPutPrefix, res, entry))
            return finish();
        // Modes for the PUT are kept under the common prefix, so one setting applies to all names
        // below it.
        const Mode m = mode(kPutPrefix);
        wait(m.delayMs);
        // A mode with a status skips the checks of the address. With 200 the client sees success,
        // yet the file is not stored.
        if (m.status != 0) {
            res.status = m.status;
            if (res.status != 200)
                res.set_content("<Error><Code>AccessDenied</Code></Error>", "application/xml");
            return finish();
        }
        // Without a mode the store takes only what its own pre-signed addresses allow.
        const std::string name = req.matches[1].str();
        const std::string expires = req.get_param_value("expires");
        // `why` goes only into the log; the client sees the 403 and the code in the XML body.
        const auto deny = [&](const char* why, const char* code) {
            entry["error"] = why;
            res.status = 403;
            res.set_content(std::string("<Error><Code>") + code + "</Code></Error>",
                            "application/xml");
            finish();
        };
        // Has to stand before the std::stoll calls, which rely on a short string of digits. The
        // slash is checked because the route's pattern also matches names with further path
        // segments.
        if (!digitsOnly(expires) || name.find('/') != std::string::npos)
            return deny("not a pre-signed address", "AccessDenied");
        // Checked before the expiry, so "expired" is logged only for an address that was really
        // signed with this time.
        if (!same(req.get_param_value("sig"), presignature(name, std::stoll(expires))))
            return deny("bad signature", "SignatureDoesNotMatch");
        // The second named by the address still counts: with expires=100 the upload is taken at
        // 100 and refused at 101.
        if (std::stoll(expires) < nowSeconds())
            return deny("expired", "AccessDenied");
        if (req.get_header_value("Content-Type") != "video/mp4")
            return deny("content type is not video/mp4", "AccessDenied");
        // The header is compared as text with the counted bytes. A request without Content-Length,
        // such as a chunked one, has an empty string there and is refused.
        if (entry["content_length"] != std::to_string(size) || size == 0 || size > kMaxVideo)
            return deny("content length does not match the body", "IncompleteBody");
        // The video is served under the public prefix, not at the address it was sent to. A later
        // PUT with the same name replaces it.
        server.putFile(kPublicVideoPrefix + name, std::move(body), "video/mp4");
        res.status = 200;
        finish();
    });
}
