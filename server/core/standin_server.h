#pragma once

#include "core/cert_factory.h"
#include "core/fault_table.h"
#include "core/fixtures.h"
#include "core/probe_behaviour.h"
#include "core/request_log.h"
#include "core/route_table.h"
#include "core/upload_routes.h"
#include "core/user_table.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DemoContent;

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

/// The stand-in for the site's server, over real TLS on 127.0.0.1: several API lines (each
/// "https://127.0.0.1:PORT/api.php") with their own probe behaviour, and one file server for the
/// backup-list text, files and the admin endpoints. Runs its listeners on its own threads.
class StandinServer {
public:
    struct Options {
        int lines = 3;
        /// 0: every listener binds a free port. Otherwise lines take portBase, portBase+1, ...
        /// and the file server the port after the last line.
        int portBase = 0;
        /// A folder with ca.pem, server.pem and server.key (and ca.key to issue more); when it
        /// lacks them they are generated and written there.
        std::string certsDir;
        /// Where to write the CA certificate (PEM). Without it and without `certsDir` a
        /// temporary file is used.
        std::string caOut;
        /// Appends the request log there as JSON lines.
        std::string logFile;
        std::string fixturesDir = STANDIN_FIXTURES_DIR;
        /// Probe behaviour of each line at start; lines past its end answer 200.
        std::vector<ProbeBehaviour> probes;
        /// Longest time a "no answer" request is held.
        int holdMs = 120000;
        /// Serves every operation of the site over the demo content, its pictures and videos.
        /// Off: only the line probe, the configuration and the user.
        bool demo = true;
        /// The demo videos (demo.mp4 and hls/).
        std::string mediaDir = STANDIN_MEDIA_DIR;
        /// Writes each e-mail that the site would send (its address and code) to the standard
        /// error; the admin page "/admin/mail" lists them either way.
        bool mailToConsole = false;
        /// Serves a version notice newer than the program's, so that the update check and the
        /// start-up notice offer it; "/admin/version" switches it while running.
        bool newerVersion = false;
    };

    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    /// Makes or loads the certificates, binds every listener, loads the demo content and starts
    /// serving. False and `error` on any failure (nothing keeps running then).
    bool start(std::string* error = nullptr);
    /// Ends every held or delayed request and stops the listeners. Safe to call twice.
    void stop();

    int lineCount() const;
    /// "https://127.0.0.1:PORT/api.php".
    std::string lineUrl(int line) const;
    std::vector<std::string> lineUrls() const;
    int linePort(int line) const;
    /// "https://127.0.0.1:PORT" of the file server.
    std::string filesUrl() const;
    /// The backup-list text file on the file server.
    std::string backupListUrl() const;
    /// The path of the CA certificate file, and its PEM text.
    std::string caFile() const;
    std::string caPem() const;
    /// The CA (with its key when it was generated or loaded with one), for extra certificates.
    const CertFactory::Credential& ca() const;
    /// The one JSON line that tells tools where everything is.
    std::string addressesJson() const;

    /// Adds an API line while running, served with `cert` (default: the server certificate),
    /// e.g. an expired or foreign certificate for refusal tests. Returns its index or -1.
    int addLine(ProbeBehaviour probe = {}, std::optional<CertFactory::Credential> cert = {});
    /// Adds a file server (uploads, the pre-signed PUT and files) while running, served with
    /// `cert`, e.g. a wrong certificate for refusal tests. Returns its "https://127.0.0.1:PORT"
    /// or "" on failure.
    std::string addFileServer(const CertFactory::Credential& cert);
    void setProbe(int line, ProbeBehaviour probe);
    ProbeBehaviour probe(int line) const;

    /// The text served as the backup list (default: line 0's address and a line break).
    void setBackupListText(std::string text);
    /// A JSON merge patch applied to every configuration reply (a null member removes that key,
    /// e.g. {"config": {"post_rule": null}}); null serves the configuration as its fixture has it.
    void setConfigPatch(Json patch);
    Json configPatch() const;
    /// How a file goes out.
    enum class Delivery {
        Whole,   ///< with its Content-Length
        Chunked, ///< in chunks, with no length announced
        CutOff,  ///< its whole length announced, then the connection closes after half the body
    };
    /// Serves `bytes` at `path` of the file server.
    void putFile(const std::string& path, std::string bytes, std::string contentType,
                 Delivery delivery = Delivery::Whole);
    /// Holds every answer for the file at `path` for `ms` before it is sent; 0 answers at once.
    void setFileDelay(const std::string& path, int ms);
    /// Holds every answer for the file at `path` (after its delay) until `releaseFile`, or until
    /// the server stops.
    void holdFile(const std::string& path);
    void releaseFile(const std::string& path);
    /// The most file requests answered at the same time since the start or the last reset.
    int filesInFlightPeak() const;
    void resetFilesInFlightPeak();
    /// The body bytes of oversize faults written since the start or the last reset.
    long long oversizeBytesSent() const;
    void resetOversizeBytesSent();

    RouteTable& routes() { return m_routes; }
    FaultTable& faults() { return m_faults; }
    RequestLog& log() { return m_log; }
    UserTable& users() { return m_users; }
    UploadRoutes& uploads() { return m_uploads; }
    const Fixtures& fixtures() const { return m_fixtures; }
    /// The demo content once started with `Options::demo`; null otherwise.
    DemoContent* content() { return m_content.get(); }

    /// The prefix under which the lines serve the API.
    static constexpr const char* kApiPrefix = "/api.php";
    static constexpr const char* kCheckLinePath = "/api/callback/checkLine";

private:
    struct Listener;
    struct File {
        std::string bytes;
        std::string contentType;
        Delivery delivery = Delivery::Whole;
    };

    bool setUpCertificates(std::string* error);
    std::unique_ptr<Listener> makeListener(int index, const CertFactory::Credential& cred);
    bool bindListener(Listener& l, int port, std::string* error);
    void run(Listener& l);
    void installApi(Listener& l);
    void installFiles(Listener& l);
    void handleApi(int line, const httplib::Request& req, httplib::Response& res);
    void handleFile(const httplib::Request& req, httplib::Response& res);
    void handleAdmin(const httplib::Request& req, httplib::Response& res);
    void handleCashier(const httplib::Request& req, httplib::Response& res);
    /// Waits up to `ms`; false when the server is stopping.
    bool pause(int ms);

    Options m_options;
    CertFactory::Credential m_ca;
    CertFactory::Credential m_serverCred;
    std::string m_caFile;
    bool m_caFileTemporary = false;

    RouteTable m_routes;
    FaultTable m_faults;
    RequestLog m_log;
    UserTable m_users;
    UploadRoutes m_uploads;
    Fixtures m_fixtures;
    std::unique_ptr<DemoContent> m_content;

    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<Listener>> m_lines;
    std::unique_ptr<Listener> m_files;
    std::deque<std::unique_ptr<Listener>> m_extraFiles;
    std::vector<ProbeBehaviour> m_probes;
    std::string m_backupText;
    Json m_configPatch;
    bool m_backupTextSet = false;
    std::map<std::string, File> m_fileMap;
    std::map<std::string, int> m_fileDelays;
    std::atomic<int> m_filesInFlight{0};
    std::atomic<int> m_filesInFlightPeak{0};
    std::atomic<long long> m_oversizeSent{0};

    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    std::set<std::string> m_fileHolds; ///< under m_stopMutex
    bool m_stopping = false;
    bool m_started = false;
};
