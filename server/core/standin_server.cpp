/*
 * Brings up several TLS listeners on the loopback address, one per API line plus a file server,
 * and holds the state that tests and tools change while they run. start() goes through
 * certificates, binding, publishing the listeners and loading content, and creates the serving
 * threads last, so a failure on the way leaves no thread behind. Listeners, probes, patches and
 * files are guarded by m_mutex; the stop flag and file holds have their own m_stopMutex, which
 * waiting requests use with m_stopCv. Neither mutex is recursive, so a method that holds one must
 * not call an accessor that locks it again. The start and stop flags are not reset, so an object
 * serves for one run.
 */
#include "core/standin_server.h"

#include "core/demo_content.h"
#include "core/demo_media.h"
#include "core/demo_routes.h"
#include "core/envelope_codec.h"
#include "core/peer_routes.h"
#include "core/series_routes.h"
#include "core/standin_internal.h"

#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace StandinReplies;

namespace {

// Each listener has its own pool of this size, so requests held on one line do not use up the
// workers of another. With 16 held on the same line, a seventeenth connection waits until one
// ends.
constexpr size_t kWorkersPerListener = 16;
constexpr time_t kStallSeconds = 60;

void ignoreSigpipe() {
    // A client that hangs up mid-reply must not end the process (tests run it in-process).
    struct sigaction old {};
    // SIGPIPE is ignored only while its action is still the default, so a handler that the hosting
    // process installed itself stays in place.
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

// The result is false in every case, so a caller can record the reason and fail in one return
// statement. A null `error` just drops the text.
bool setError(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

StandinServer::StandinServer() : StandinServer(Options()) {}

// The routes are installed here and not in start(), so they are in place before a listener can
// accept a request. m_probes is a working copy that setProbe() and addLine() change; the options
// keep the initial values.
StandinServer::StandinServer(Options options) : m_options(std::move(options)) {
    m_probes = m_options.probes;
    DemoRoutes::installAll(*this, m_options.demo);
}

// stop() has to come first: the listener threads use the members, and destroying a std::thread
// that is still joinable ends the process. Only a CA file created under a temporary name is
// removed, not one written to a path from the options.
StandinServer::~StandinServer() {
    stop();
    if (m_caFileTemporary)
        ::unlink(m_caFile.c_str());
}

// Fills m_ca, m_serverCred and m_caFile, from the certificate folder when one is given and
// otherwise with a fresh pair. Whichever way is taken, m_caFile ends up naming a file with the CA,
// because clients need it to verify the listeners.
bool StandinServer::setUpCertificates(std::string* error) {
    try {
        const std::string& dir = m_options.certsDir;
        if (!dir.empty()) {
            // Errors from creating the folder are not reported here; they show up when the
            // certificates are written into it. The permissions are narrowed to the owner only for
            // a folder made here, so an existing one keeps its own.
            std::error_code ec;
            if (!fs::exists(dir, ec)) {
                fs::create_directories(dir, ec);
                fs::permissions(dir, fs::perms::owner_all, ec);
            }
            const std::string caPem = dir + "/ca.pem", caKey = dir + "/ca.key";
            const std::string srvPem = dir + "/server.pem", srvKey = dir + "/server.key";
            // If one of these three files is missing, the whole set is made again and written over
            // what is there, since a server certificate is of use only with the CA that issued it.
            // A missing ca.key does not count: the CA is then loaded without its key.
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

    // An explicit output path wins over the ca.pem of the certificate folder as the path that
    // caFile() reports. The temporary file is made only when neither gave a path.
    if (!m_options.caOut.empty()) {
        if (!m_ca.write(m_options.caOut))
            return setError(error, "cannot write the CA to " + m_options.caOut);
        m_caFile = m_options.caOut;
    } else if (m_caFile.empty()) {
        std::string pattern = (fs::temp_directory_path() / "standin-ca-XXXXXX.pem").string();
        // The 4 is the length of ".pem", the suffix that mkstemps leaves alone while it replaces
        // the X's in `pattern`. The call also creates the file, which reserves the name; the
        // descriptor is closed because the CA is written by path.
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0)
            return setError(error, "cannot create a temporary CA file");
        ::close(fd);
        m_caFile = pattern;
        // Set before the write, so that the destructor also removes the file when writing it
        // fails.
        m_caFileTemporary = true;
        if (!m_ca.write(m_caFile))
            return setError(error, "cannot write the CA to " + m_caFile);
    }
    return true;
}

// Gives a configured listener that is neither bound nor running, or null when the TLS context
// cannot be set up. Callers continue with bindListener(), then the handlers, then run(). File
// servers pass -1 as `index`, as they are not lines.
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
    // The library's own options add SO_REUSEPORT, with which a second stand-in on the same ports
    // binds them too and the kernel shares the connections between the two (with two CAs). A
    // port that is taken must stop this one instead; SO_REUSEADDR still lets a port that is only
    // waiting out its closed connections be bound again.
    l->http->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // An exception that leaves a handler becomes a plain 500 reply with a general message; the
    // exception's own text is not sent.
    l->http->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            sendPlain(res, 500, "服务器内部错误");
        });
    return l;
}

// Binding is separate from serving so that the port, and with it the listener's address, is known
// before a thread runs. A `port` of 0 lets the system choose one, and l.port then holds the real
// number.
bool StandinServer::bindListener(Listener& l, int port, std::string* error) {
    if (port > 0) {
        if (!l.http->bind_to_port(kHost, port))
            return setError(error, "cannot bind port " + std::to_string(port) +
                                       " (taken: another stand-in on the same port base?)");
        l.port = port;
    } else {
        l.port = l.http->bind_to_any_port(kHost);
        if (l.port <= 0)
            return setError(error, "cannot bind a port");
    }
    return true;
}

// Needs a bound listener. The wait makes at most 5000 steps of a millisecond, so a listener that
// does not come up delays the caller by some seconds instead of blocking it for good.
void StandinServer::run(Listener& l) {
    httplib::SSLServer* http = l.http.get();
    l.thread = std::thread([http] { http->listen_after_bind(); });
    // stop() only works on a running server: do not hand out a listener before it runs.
    for (int i = 0; i < 5000 && !http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Can be called once: m_started is set before the first check, so a second call fails even when
// the first one did.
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

    // The lines stay in a local vector until the last bind has worked. A taken port therefore
    // returns early, and the listeners bound so far are destroyed with the vector.
    std::vector<std::unique_ptr<Listener>> lines;
    for (int i = 0; i < m_options.lines; ++i) {
        auto l = makeListener(i, m_serverCred);
        if (!l)
            return setError(error, "cannot set up TLS");
        // With portBase 9000 and three lines, the lines get 9000, 9001 and 9002, and the file
        // server below gets 9003. With portBase 0 each one asks for a free port.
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
        // The lock covers only the publishing. The steps after it call setConfigPatch() and
        // filesUrl(), which lock m_mutex themselves and would deadlock if it were still held.
        std::lock_guard lock(m_mutex);
        m_files = std::move(files);
        for (auto& l : lines)
            m_lines.push_back(std::move(l));
        // Brings the probe list to one entry per line: missing entries get the default behaviour
        // and surplus ones from the options are dropped.
        m_probes.resize(m_lines.size());
    }

    if (m_options.newerVersion)
        setConfigPatch(DemoRoutes::newerVersionPatch());
    // filesUrl() is empty until m_files is set, so the fixtures can be loaded only after the file
    // server is bound and published.
    if (!m_fixtures.load(m_options.fixturesDir, {{"FILES", filesUrl()}}, error))
        return false;
    if (!m_users.load(m_fixtures.get("users"), error))
        return false;
    if (m_options.demo) {
        m_content = std::make_unique<DemoContent>(filesUrl(), m_users);
        m_content->mailToConsole = m_options.mailToConsole;
        SeriesRoutes::addUsers(m_users);
        m_content->givePasswords();
        PeerRoutes::seed(*m_content);
        // A set, so a picture named by both the configuration and the content is installed once.
        std::set<std::string> pictures;
        DemoMedia::collect(m_fixtures.get("config"), filesUrl(), pictures);
        DemoMedia::collect(m_content->everything(), filesUrl(), pictures);
        if (!DemoMedia::install(*this, pictures, m_options.mediaDir, error))
            return false;
    }

    // Serving begins only now, with users, content and files in place. A handler that needs
    // m_mutex waits until the last listener is up.
    std::lock_guard lock(m_mutex);
    for (auto& l : m_lines)
        run(*l);
    run(*m_files);
    return true;
}

// The order matters: the flag is set and the waiters are woken first, because joining a listener
// waits for its handlers, and one that sits in pause() would keep its thread busy. A second call
// finds no joinable thread left.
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

// wait_for returns the predicate's value, so the result is true after the full time and false once
// stopping is set, at once if it was set before. A notify meant for a file hold only makes the
// predicate run again; the wait then goes on for the time left.
bool StandinServer::pause(int ms) {
    std::unique_lock lock(m_stopMutex);
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// The new index is the current number of lines, so it matches the position in m_lines, and m_mutex
// is held throughout to keep it so. An invalid `cert` falls back to the server certificate. Before
// start() has published the file server, the result is -1.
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
    // setProbe() may have made the list longer than the lines. Cutting it to their number makes
    // back() the entry of the new line, whose earlier setting is replaced by `probe`.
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
    // Unlike addLine(), this refuses an invalid certificate instead of falling back to the
    // server's own.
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

// 0 stands for an index without a line, which lineUrl() turns into an empty string.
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

// m_mutex is not held over the loop, since lineCount() and lineUrl() each take it. A line added
// meanwhile may be left out.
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

// The separate flag tells an empty text that was set on purpose from one that was never set.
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

// Replaces a file already at `path`. Delays and holds are kept apart, keyed by the same path, so
// they survive the replacement and can be set before the file exists.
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

// Holds live under m_stopMutex, not m_mutex, so that a waiter on m_stopCv can check for both a
// release and a stop under one lock.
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

// Starts again from the requests in progress, not from zero: with two files being answered at the
// reset, the peak is already 2.
void StandinServer::resetFilesInFlightPeak() {
    m_filesInFlightPeak.store(m_filesInFlight.load());
}
