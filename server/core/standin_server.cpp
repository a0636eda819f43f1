#include "core/standin_server.h"

#include "core/demo_content.h"
#include "core/demo_media.h"
#include "core/demo_routes.h"
#include "core/envelope_codec.h"
#include "core/form_body.h"
#include "core/payment_routes.h"
#include "core/peer_routes.h"
#include "core/series_routes.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

struct StandinServer::Listener {
    int index = 0;
    std::unique_ptr<httplib::SSLServer> http;
    std::thread thread;
    int port = 0;
};

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr size_t kWorkersPerListener = 16;
constexpr time_t kStallSeconds = 60;
constexpr size_t kMaxApiBody = 8u << 20;
constexpr size_t kMaxUpload = 64u << 20;
constexpr const char* kJson = "application/json";

const char* kBadGatewayPage =
    "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head>"
    "<body><center><h1>502 Bad Gateway</h1></center><hr><center>nginx</center></body></html>";
const char* kHtmlPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>维护中</title>"
                        "</head><body><p>系统维护中，请稍后再试。</p></body></html>";

void sendEnvelope(httplib::Response& res, int status, const Json& envelope) {
    res.status = status;
    res.set_content(EnvelopeCodec::encodeReply(envelope), kJson);
}

// Requests the stand-in cannot read are answered in the clear: there is no trusted envelope.
void sendPlain(httplib::Response& res, int status, const std::string& msg) {
    res.status = status;
    res.set_content(EnvelopeCodec::dump(RouteTable::envelope(0, msg, nullptr)), kJson);
}

// A JSON body of exactly `bytes` bytes ({"data":"..."}), produced as the client reads it so that
// nothing of its size is held here.
void sendOversize(httplib::Response& res, long long bytes, bool chunked,
                  std::atomic<long long>* sentBytes) {
    static constexpr std::string_view kHead = R"({"data":")";
    static constexpr std::string_view kTail = R"("})";
    const size_t total = std::max<size_t>(size_t(bytes), kHead.size() + kTail.size());
    auto produce = [total, sentBytes](size_t offset, size_t length, httplib::DataSink& sink) {
        static constexpr std::string_view kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const size_t end = std::min(total, offset + std::min<size_t>(length, 64 * 1024));
        std::string piece;
        piece.reserve(end - offset);
        for (size_t at = offset; at < end; ++at) {
            if (at < kHead.size())
                piece += kHead[at];
            else if (at >= total - kTail.size())
                piece += kTail[at - (total - kTail.size())];
            else {
                std::uint64_t x = at * 0x9E3779B97F4A7C15ull;
                x ^= x >> 29;
                x *= 0xBF58476D1CE4E5B9ull;
                piece += kAlphabet[(x >> 32) & 63];
            }
        }
        if (!sink.write(piece.data(), piece.size()))
            return false;
        *sentBytes += static_cast<long long>(piece.size());
        return true;
    };
    // With its parameter the type is one that the server library leaves uncompressed: compressing
    // a gigabyte would be slower than any client.
    constexpr const char* kJsonUtf8 = "application/json; charset=utf-8";
    res.status = 200;
    if (!chunked) {
        res.set_content_provider(total, kJsonUtf8, produce);
        return;
    }
    res.set_chunked_content_provider(kJsonUtf8,
                                     [produce, total](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= total) {
                                             sink.done();
                                             return true;
                                         }
                                         return produce(offset, total - offset, sink);
                                     });
}

// Serves a file by the delivery chosen for it.
void sendFile(httplib::Response& res, const std::string& bytes, const std::string& contentType,
              StandinServer::Delivery delivery) {
    using Delivery = StandinServer::Delivery;
    if (delivery == Delivery::Whole) {
        res.set_content(bytes, contentType);
        return;
    }
    auto shared = std::make_shared<const std::string>(bytes);
    if (delivery == Delivery::Chunked) {
        res.set_chunked_content_provider(
            contentType, [shared](size_t offset, httplib::DataSink& sink) {
                if (offset >= shared->size()) {
                    sink.done();
                    return true;
                }
                const size_t n = std::min<size_t>(16 * 1024, shared->size() - offset);
                return sink.write(shared->data() + offset, n);
            });
        return;
    }
    // Cut off: the whole length is announced, half of the body goes out, then the connection
    // closes.
    const size_t half = shared->size() / 2;
    res.set_content_provider(shared->size(), contentType,
                             [shared, half](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (offset >= half)
                                     return false;
                                 const size_t n = std::min(length, half - offset);
                                 return sink.write(shared->data() + offset, n);
                             });
}

void ignoreSigpipe() {
    // A client that hangs up mid-reply must not end the process (tests run it in-process).
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

bool setError(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

Json parseJson(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

} // namespace

StandinServer::StandinServer() : StandinServer(Options()) {}

StandinServer::StandinServer(Options options) : m_options(std::move(options)) {
    m_probes = m_options.probes;
    DemoRoutes::installAll(*this, m_options.demo);
}

StandinServer::~StandinServer() {
    stop();
    if (m_caFileTemporary)
        ::unlink(m_caFile.c_str());
}

bool StandinServer::setUpCertificates(std::string* error) {
    try {
        const std::string& dir = m_options.certsDir;
        if (!dir.empty()) {
            std::error_code ec;
            if (!fs::exists(dir, ec)) {
                fs::create_directories(dir, ec);
                fs::permissions(dir, fs::perms::owner_all, ec);
            }
            const std::string caPem = dir + "/ca.pem", caKey = dir + "/ca.key";
            const std::string srvPem = dir + "/server.pem", srvKey = dir + "/server.key";
            if (fs::exists(caPem) && fs::exists(srvPem) && fs::exists(srvKey)) {
                auto server = CertFactory::load(srvPem, srvKey);
                if (!server)
                    return setError(error, "cannot read " + srvPem + " with " + srvKey);
                m_serverCred = *server;
                if (auto ca = CertFactory::load(caPem, caKey))
                    m_ca = *ca;
                else
                    m_ca.cert = CertFactory::loadCert(caPem);
                if (!m_ca.cert)
                    return setError(error, "cannot read " + caPem);
            } else {
                m_ca = CertFactory::makeCa("Orvane Stand-in CA");
                m_serverCred = CertFactory::issue(m_ca, {});
                if (!m_ca.write(caPem, caKey) || !m_serverCred.write(srvPem, srvKey))
                    return setError(error, "cannot write certificates into " + dir);
            }
            m_caFile = caPem;
        } else {
            m_ca = CertFactory::makeCa("Orvane Stand-in CA");
            m_serverCred = CertFactory::issue(m_ca, {});
        }
    } catch (const std::exception& e) {
        return setError(error, e.what());
    }

    if (!m_options.caOut.empty()) {
        if (!m_ca.write(m_options.caOut))
            return setError(error, "cannot write the CA to " + m_options.caOut);
        m_caFile = m_options.caOut;
    } else if (m_caFile.empty()) {
        std::string pattern = (fs::temp_directory_path() / "standin-ca-XXXXXX.pem").string();
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0)
            return setError(error, "cannot create a temporary CA file");
        ::close(fd);
        m_caFile = pattern;
        m_caFileTemporary = true;
        if (!m_ca.write(m_caFile))
            return setError(error, "cannot write the CA to " + m_caFile);
    }
    return true;
}

std::unique_ptr<StandinServer::Listener>
StandinServer::makeListener(int index, const CertFactory::Credential& cred) {
    auto l = std::make_unique<Listener>();
    l->index = index;
    // The SSL context takes its own references to the certificate and key.
    l->http = std::make_unique<httplib::SSLServer>(cred.cert.get(), cred.key.get());
    if (!l->http->is_valid())
        return nullptr;
    // Held "no answer" probes occupy a worker each; the default pool is too small for them.
    l->http->new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerListener); };
    // A client on a busy machine (a sanitizer build, tests in parallel) may stop reading or
    // writing for seconds; the library's 5 s would cut its reply off.
    l->http->set_read_timeout(kStallSeconds, 0);
    l->http->set_write_timeout(kStallSeconds, 0);
    l->http->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            sendPlain(res, 500, "服务器内部错误");
        });
    return l;
}

bool StandinServer::bindListener(Listener& l, int port, std::string* error) {
    if (port > 0) {
        if (!l.http->bind_to_port(kHost, port))
            return setError(error, "cannot bind port " + std::to_string(port));
        l.port = port;
    } else {
        l.port = l.http->bind_to_any_port(kHost);
        if (l.port <= 0)
            return setError(error, "cannot bind a port");
    }
    return true;
}

void StandinServer::run(Listener& l) {
    httplib::SSLServer* http = l.http.get();
    l.thread = std::thread([http] { http->listen_after_bind(); });
    // stop() only works on a running server: do not hand out a listener before it runs.
    for (int i = 0; i < 5000 && !http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool StandinServer::start(std::string* error) {
    if (m_started)
        return setError(error, "already started");
    m_started = true;
    ignoreSigpipe();
    if (m_options.lines < 1)
        return setError(error, "at least one line is needed");
    if (!setUpCertificates(error))
        return false;
    if (!m_options.logFile.empty() && !m_log.openFile(m_options.logFile))
        return setError(error, "cannot open the log file " + m_options.logFile);

    std::vector<std::unique_ptr<Listener>> lines;
    for (int i = 0; i < m_options.lines; ++i) {
        auto l = makeListener(i, m_serverCred);
        if (!l)
            return setError(error, "cannot set up TLS");
        const int port = m_options.portBase > 0 ? m_options.portBase + i : 0;
        if (!bindListener(*l, port, error))
            return false;
        installApi(*l);
        lines.push_back(std::move(l));
    }
    auto files = makeListener(-1, m_serverCred);
    if (!files)
        return setError(error, "cannot set up TLS");
    if (!bindListener(*files, m_options.portBase > 0 ? m_options.portBase + m_options.lines : 0,
                      error))
        return false;
    installFiles(*files);
    {
        std::lock_guard lock(m_mutex);
        m_files = std::move(files);
        for (auto& l : lines)
            m_lines.push_back(std::move(l));
        m_probes.resize(m_lines.size());
    }

    if (!m_fixtures.load(m_options.fixturesDir, {{"FILES", filesUrl()}}, error))
        return false;
    if (!m_users.load(m_fixtures.get("users"), error))
        return false;
    if (m_options.demo) {
        m_content = std::make_unique<DemoContent>(filesUrl(), m_users);
        m_content->mailToConsole = m_options.mailToConsole;
        SeriesRoutes::addUsers(m_users);
        PeerRoutes::seed(*m_content);
        std::set<std::string> pictures;
        DemoMedia::collect(m_fixtures.get("config"), filesUrl(), pictures);
        DemoMedia::collect(m_content->everything(), filesUrl(), pictures);
        if (!DemoMedia::install(*this, pictures, m_options.mediaDir, error))
            return false;
    }

    std::lock_guard lock(m_mutex);
    for (auto& l : m_lines)
        run(*l);
    run(*m_files);
    return true;
}

void StandinServer::stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCv.notify_all();
    // Handlers take m_mutex, so it must not be held while the listeners drain.
    std::vector<Listener*> all;
    {
        std::lock_guard lock(m_mutex);
        for (auto& l : m_lines)
            all.push_back(l.get());
        if (m_files)
            all.push_back(m_files.get());
        for (auto& l : m_extraFiles)
            all.push_back(l.get());
    }
    for (Listener* l : all) {
        if (l->http)
            l->http->stop();
        if (l->thread.joinable())
            l->thread.join();
    }
}

bool StandinServer::pause(int ms) {
    std::unique_lock lock(m_stopMutex);
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

int StandinServer::addLine(ProbeBehaviour probe, std::optional<CertFactory::Credential> cert) {
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stopping)
            return -1;
    }
    std::lock_guard lock(m_mutex);
    if (!m_files)
        return -1;
    auto l = makeListener(int(m_lines.size()), cert && cert->valid() ? *cert : m_serverCred);
    if (!l || !bindListener(*l, 0, nullptr))
        return -1;
    installApi(*l);
    m_lines.push_back(std::move(l));
    m_probes.resize(m_lines.size());
    m_probes.back() = probe;
    run(*m_lines.back());
    return m_lines.back()->index;
}

std::string StandinServer::addFileServer(const CertFactory::Credential& cert) {
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stopping)
            return {};
    }
    std::lock_guard lock(m_mutex);
    if (!m_files || !cert.valid())
        return {};
    auto l = makeListener(-1, cert);
    if (!l || !bindListener(*l, 0, nullptr))
        return {};
    installFiles(*l);
    run(*l);
    const int port = l->port;
    m_extraFiles.push_back(std::move(l));
    return "https://" + std::string(kHost) + ":" + std::to_string(port);
}

int StandinServer::lineCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_lines.size());
}

int StandinServer::linePort(int line) const {
    std::lock_guard lock(m_mutex);
    if (line < 0 || line >= int(m_lines.size()))
        return 0;
    return m_lines[size_t(line)]->port;
}

std::string StandinServer::lineUrl(int line) const {
    const int port = linePort(line);
    if (port == 0)
        return {};
    return "https://" + std::string(kHost) + ":" + std::to_string(port) + kApiPrefix;
}

std::vector<std::string> StandinServer::lineUrls() const {
    std::vector<std::string> out;
    for (int i = 0, n = lineCount(); i < n; ++i)
        out.push_back(lineUrl(i));
    return out;
}

std::string StandinServer::filesUrl() const {
    std::lock_guard lock(m_mutex);
    if (!m_files)
        return {};
    return "https://" + std::string(kHost) + ":" + std::to_string(m_files->port);
}

std::string StandinServer::backupListUrl() const {
    const std::string files = filesUrl();
    return files.empty() ? std::string() : files + "/line.txt";
}

std::string StandinServer::caFile() const {
    return m_caFile;
}

std::string StandinServer::caPem() const {
    return m_ca.certPem();
}

const CertFactory::Credential& StandinServer::ca() const {
    return m_ca;
}

std::string StandinServer::addressesJson() const {
    Json out = Json::object();
    Json lines = Json::array();
    for (const auto& url : lineUrls())
        lines.push_back(url);
    out["lines"] = std::move(lines);
    out["files"] = filesUrl();
    out["ca"] = caFile();
    out["backup_list"] = backupListUrl();
    out["admin"] = filesUrl() + "/admin";
    return EnvelopeCodec::dump(out);
}

void StandinServer::setProbe(int line, ProbeBehaviour probe) {
    std::lock_guard lock(m_mutex);
    if (line < 0)
        return;
    if (size_t(line) >= m_probes.size())
        m_probes.resize(size_t(line) + 1);
    m_probes[size_t(line)] = probe;
}

ProbeBehaviour StandinServer::probe(int line) const {
    std::lock_guard lock(m_mutex);
    if (line < 0 || size_t(line) >= m_probes.size())
        return {};
    return m_probes[size_t(line)];
}

void StandinServer::setBackupListText(std::string text) {
    std::lock_guard lock(m_mutex);
    m_backupText = std::move(text);
    m_backupTextSet = true;
}

void StandinServer::setConfigPatch(Json patch) {
    std::lock_guard lock(m_mutex);
    m_configPatch = std::move(patch);
}

Json StandinServer::configPatch() const {
    std::lock_guard lock(m_mutex);
    return m_configPatch;
}

void StandinServer::putFile(const std::string& path, std::string bytes, std::string contentType,
                            Delivery delivery) {
    std::lock_guard lock(m_mutex);
    m_fileMap[path] = {std::move(bytes), std::move(contentType), delivery};
}

void StandinServer::setFileDelay(const std::string& path, int ms) {
    std::lock_guard lock(m_mutex);
    if (ms > 0)
        m_fileDelays[path] = ms;
    else
        m_fileDelays.erase(path);
}

void StandinServer::holdFile(const std::string& path) {
    std::lock_guard lock(m_stopMutex);
    m_fileHolds.insert(path);
}

void StandinServer::releaseFile(const std::string& path) {
    {
        std::lock_guard lock(m_stopMutex);
        m_fileHolds.erase(path);
    }
    m_stopCv.notify_all();
}

int StandinServer::filesInFlightPeak() const {
    return m_filesInFlightPeak.load();
}

long long StandinServer::oversizeBytesSent() const {
    return m_oversizeSent.load();
}

void StandinServer::resetOversizeBytesSent() {
    m_oversizeSent.store(0);
}

void StandinServer::resetFilesInFlightPeak() {
    m_filesInFlightPeak.store(m_filesInFlight.load());
}

void StandinServer::installApi(Listener& l) {
    l.http->set_payload_max_length(kMaxApiBody);
    l.http->Post(R"(/api\.php(/.*))",
                 [this, index = l.index](const httplib::Request& req, httplib::Response& res) {
                     handleApi(index, req, res);
                 });
}

void StandinServer::handleApi(int line, const httplib::Request& req, httplib::Response& res) {
    const std::string path = req.matches[1].str();
    Json entry = Json::object();
    entry["line"] = line;
    entry["method"] = req.method;
    entry["path"] = path;
    entry["content_type"] = req.get_header_value("Content-Type");
    entry["params"] = nullptr;
    const auto finish = [&](int status) {
        entry["status"] = status;
        m_log.append(entry);
    };

    std::string why;
    const auto form = FormBody::parse(req.body, &why);
    if (!form) {
        entry["error"] = "bad form: " + why;
        sendPlain(res, 400, "请求格式错误");
        return finish(400);
    }
    if (!EnvelopeCodec::signatureValid(*form)) {
        entry["error"] = form->sign ? "bad signature" : "missing signature";
        sendPlain(res, 403, "签名错误");
        return finish(403);
    }
    auto params = EnvelopeCodec::decodeParams(*form->data);
    if (!params) {
        entry["error"] = "undecipherable data";
        sendPlain(res, 400, "参数无法解析");
        return finish(400);
    }
    entry["params"] = *params;
    // Kept in memory only (the file and the admin view drop it): tests look for these texts.
    entry["form"] = {
        {"timestamp", form->timestamp.value_or("")}, {"data", *form->data}, {"sign", *form->sign}};

    RouteTable::Request request;
    request.path = path;
    request.params = std::move(*params);
    request.line = line;
    if (const auto it = request.params.find("token"); it != request.params.end() && it->is_string())
        request.token = it->get<std::string>();

    if (path == kCheckLinePath) {
        const ProbeBehaviour p = probe(line);
        entry["probe"] = p.name();
        if (!p.answer) {
            // Logged now: the test that set it wants to see the probe arrive.
            finish(0);
            pause(m_options.holdMs);
            sendPlain(res, 503, "无响应");
            return;
        }
        if (p.delayMs > 0 && !pause(p.delayMs))
            return finish(0);
        if (p.status == 204) {
            res.status = 204;
            return finish(204);
        }
        if (p.status != 200) {
            sendEnvelope(res, p.status, RouteTable::envelope(0, "线路不可用", nullptr));
            return finish(p.status);
        }
    }

    const std::optional<Fault> fault = m_faults.take(path, request.params);
    if (fault) {
        entry["fault"] = fault->name();
        if (fault->delayMs > 0 && !pause(fault->delayMs))
            return finish(0);
        switch (fault->kind) {
        case Fault::Kind::Refusal:
            sendEnvelope(res, 200, RouteTable::envelope(0, fault->msg, nullptr));
            return finish(200);
        case Fault::Kind::NotFound:
            sendEnvelope(res, 404, RouteTable::envelope(0, fault->msg, nullptr));
            return finish(404);
        case Fault::Kind::BadGateway:
            res.status = 502;
            res.set_content(kBadGatewayPage, "text/html");
            return finish(502);
        case Fault::Kind::Html:
            res.set_content(kHtmlPage, "text/html; charset=utf-8");
            return finish(200);
        case Fault::Kind::TopLevelArray:
            res.set_content(R"([{"status":1,"msg":"","data":null}])", kJson);
            return finish(200);
        case Fault::Kind::DataNotText:
            res.set_content(R"({"data":12345})", kJson);
            return finish(200);
        case Fault::Kind::TokenInvalid:
            sendEnvelope(res, 200, RouteTable::envelope(0, "token无效", nullptr));
            return finish(200);
        case Fault::Kind::Oversize:
        case Fault::Kind::OversizeChunked:
            sendOversize(res, fault->bytes, fault->kind == Fault::Kind::OversizeChunked,
                         &m_oversizeSent);
            return finish(200);
        case Fault::Kind::None:
        case Fault::Kind::EnvelopeDataNumber:
        case Fault::Kind::NoCursor:
            break;
        }
    }

    const auto handler = m_routes.find(path);
    if (!handler) {
        entry["error"] = "no such route";
        sendEnvelope(res, 404, RouteTable::envelope(0, "接口不存在", nullptr));
        return finish(404);
    }
    RouteTable::Reply reply;
    try {
        reply = (*handler)(request);
    } catch (const std::exception& e) {
        entry["error"] = std::string("handler failed: ") + e.what();
        sendPlain(res, 500, "服务器内部错误");
        return finish(500);
    }
    if (fault && fault->kind == Fault::Kind::EnvelopeDataNumber)
        reply.envelope["data"] = 12345;
    if (fault && fault->kind == Fault::Kind::NoCursor) {
        Json& data = reply.envelope["data"];
        if (data.is_object())
            data.erase("last_ix");
    }
    sendEnvelope(res, reply.httpStatus, reply.envelope);
    finish(reply.httpStatus);
}

void StandinServer::installFiles(Listener& l) {
    l.http->set_payload_max_length(kMaxUpload);
    l.http->Post(R"(/pay/.+)", [this](const httplib::Request& req, httplib::Response& res) {
        handleCashier(req, res);
    });
    const auto admin = [this](const httplib::Request& req, httplib::Response& res) {
        handleAdmin(req, res);
    };
    l.http->Get("/admin/log", admin);
    l.http->Get("/admin/mail", admin);
    l.http->Post(R"(/admin/.*)", admin);
    m_uploads.install(*l.http, *this);
    l.http->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        handleFile(req, res);
    });
}

void StandinServer::handleFile(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/pay/", 0) == 0)
        return handleCashier(req, res);
    const int inFlight = ++m_filesInFlight;
    for (int peak = m_filesInFlightPeak.load();
         inFlight > peak && !m_filesInFlightPeak.compare_exchange_weak(peak, inFlight);) {
    }
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { --count; }
    } leave{m_filesInFlight};
    int delayMs = 0;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_fileDelays.find(req.path); it != m_fileDelays.end())
            delayMs = it->second;
    }
    if (delayMs > 0)
        pause(delayMs);
    {
        std::unique_lock lock(m_stopMutex);
        m_stopCv.wait(lock, [&] { return m_stopping || !m_fileHolds.contains(req.path); });
    }
    Json entry = Json::object();
    entry["line"] = -1;
    entry["method"] = req.method;
    entry["path"] = req.path;
    entry["content_type"] = req.get_header_value("Content-Type");
    entry["params"] = nullptr;
    res.status = 200;
    {
        std::lock_guard lock(m_mutex);
        if (req.path == "/line.txt") {
            const std::string text = m_backupTextSet || m_lines.empty()
                                         ? m_backupText
                                         : "https://" + std::string(kHost) + ":" +
                                               std::to_string(m_lines.front()->port) + kApiPrefix +
                                               "\n";
            res.set_content(text, "text/plain; charset=utf-8");
        } else if (const auto it = m_fileMap.find(req.path); it != m_fileMap.end()) {
            sendFile(res, it->second.bytes, it->second.contentType, it->second.delivery);
        } else {
            res.status = 404;
            res.set_content("not found", "text/plain");
        }
    }
    entry["status"] = res.status;
    m_log.append(entry);
}

void StandinServer::handleCashier(const httplib::Request& req, httplib::Response& res) {
    // The payment page that an online order opens in the browser; its button pays the order.
    const std::string no = req.path.substr(5);
    bool known = true;
    bool paid = false;
    std::string what;
    if (m_content) {
        std::lock_guard lock(m_content->mutex);
        known = m_content->pendingPayments.count(no) > 0;
        if (known && req.method == "POST")
            paid = PaymentRoutes::completePayment(*m_content, no, &what);
    } else {
        known = false;
    }
    std::string safeNo;
    for (char c : no)
        if (std::isalnum(static_cast<unsigned char>(c)))
            safeNo += c;
    std::string body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvane 收银台</title>"
        "</head><body style=\"font-family:sans-serif;text-align:center\">";
    if (paid)
        body += "<h2>支付成功</h2><p>" + what + " 已到账，请回到应用查看。</p>";
    else if (!known)
        body += "<h2>订单不存在或已支付</h2>";
    else
        body +=
            "<h2>Orvane 收银台</h2><p>订单号 " + safeNo +
            "</p><form method=\"post\"><button type=\"submit\">确认支付（演示）</button></form>";
    body += "</body></html>";
    res.status = known || paid ? 200 : 404;
    res.set_content(body, "text/html; charset=utf-8");
    Json entry = Json::object();
    entry["line"] = -1;
    entry["method"] = req.method;
    entry["path"] = req.path;
    entry["content_type"] = req.get_header_value("Content-Type");
    entry["params"] = nullptr;
    entry["status"] = res.status;
    m_log.append(entry);
}

void StandinServer::handleAdmin(const httplib::Request& req, httplib::Response& res) {
    const auto answer = [&](int status, const std::string& msg) {
        Json out = Json::object();
        out["ok"] = status == 200;
        out["msg"] = msg;
        res.status = status;
        res.set_content(EnvelopeCodec::dump(out), kJson);
    };
    if (req.path == "/admin/log") {
        if (req.method == "GET")
            return res.set_content(m_log.jsonLines(), "application/x-ndjson");
        return answer(405, "GET only");
    }
    if (req.path == "/admin/mail") {
        // The mailbox of the demo: what the site would have mailed, one line each.
        std::string text;
        if (m_content) {
            std::lock_guard lock(m_content->mutex);
            for (const Json& mail : m_content->mails)
                text += mail.value("at", std::string()) + "  " + mail.value("to", std::string()) +
                        "  " + mail.value("code", std::string()) + "\n";
        }
        if (text.empty())
            text = "no mail yet\n";
        return res.set_content(text, "text/plain; charset=utf-8");
    }
    if (req.path == "/admin/log/clear") {
        m_log.clear();
        return answer(200, "");
    }
    if (req.path == "/admin/faults/clear") {
        m_faults.clearAll();
        return answer(200, "");
    }
    const Json body = parseJson(req.body);
    if (!body.is_object())
        return answer(400, "a JSON object is expected");
    if (req.path == "/admin/fault") {
        const std::string path = body.value("path", std::string());
        const std::string setting = body.value("setting", std::string());
        if (path.empty())
            return answer(400, "\"path\" is missing");
        if (setting.empty() || setting == "none") {
            m_faults.clear(path);
            return answer(200, "");
        }
        std::string why;
        const auto fault = Fault::parse(setting, &why);
        if (!fault)
            return answer(400, why);
        m_faults.set(path, *fault);
        return answer(200, "");
    }
    if (req.path == "/admin/probe") {
        const Json line = body.value("line", Json());
        const auto p = ProbeBehaviour::parse(body.value("setting", std::string()));
        if (!line.is_number_integer() || line.get<int>() < 0 || line.get<int>() >= lineCount())
            return answer(400, "\"line\" must be a line index");
        if (!p)
            return answer(400, "bad probe behaviour");
        setProbe(line.get<int>(), *p);
        return answer(200, "");
    }
    if (req.path == "/admin/backup") {
        if (!body.value("text", Json()).is_string())
            return answer(400, "\"text\" must be a text");
        setBackupListText(body["text"].get<std::string>());
        return answer(200, "");
    }
    answer(404, "no such admin endpoint");
}
