/*
 * Collects request entries in memory as they come and, once openFile() succeeded, writes each to a
 * file as well. Masking happens on the way out to text, so entries() and entriesFor() return the
 * full values. One mutex guards both the list and the file.
 */
#include "core/request_log.h"

#include "core/envelope_codec.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

RequestLog::~RequestLog() {
    if (m_file)
        std::fclose(m_file);
}

bool RequestLog::openFile(const std::string& path) {
    // The mode 0600 applies when the file is created; an existing file keeps its own.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    FILE* f = ::fdopen(fd, "a");
    // A failed fdopen() leaves the descriptor with us, so it is closed here; a log file opened
    // earlier stays in use.
    if (!f) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = f;
    return true;
}

Json RequestLog::masked(const Json& entry) {
    static constexpr std::array<const char*, 2> secrets{"token", "password"};
    Json out = entry;
    // The enciphered parameters carry the token too.
    out.erase("form");
    if (!out.contains("params") || !out["params"].is_object())
        return out;
    for (const char* key : secrets) {
        auto it = out["params"].find(key);
        // An empty token is worth seeing: it tells a guest request from a signed-in one.
        if (it != out["params"].end() && !(it->is_string() && it->get<std::string>().empty()))
            *it = "***";
    }
    return out;
}

void RequestLog::append(Json entry) {
    std::lock_guard lock(m_mutex);
    if (m_file) {
        const std::string line = EnvelopeCodec::dump(masked(entry)) + "\n";
        std::fwrite(line.data(), 1, line.size(), m_file);
        // Flushed per entry, so the file can be followed while the server runs.
        std::fflush(m_file);
    }
    // Comes last, because the move empties `entry`, which masked() still reads above.
    m_entries.push_back(std::move(entry));
}

std::vector<Json> RequestLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<Json> RequestLog::entriesFor(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<Json> out;
    for (const auto& e : m_entries)
        if (e.value("path", std::string()) == path)
            out.push_back(e);
    return out;
}

std::string RequestLog::jsonLines() const {
    std::lock_guard lock(m_mutex);
    std::string out;
    for (const auto& e : m_entries)
        out += EnvelopeCodec::dump(masked(e)) + "\n";
    return out;
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}
