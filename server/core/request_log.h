#pragma once

#include "model/json.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

/// Every request the stand-in received, as JSON objects: "line" (listener index, -1 for the
/// file server), "method", "path", "content_type", "params" (the deciphered parameters, or
/// null), "form" (the raw "timestamp", "data" and "sign" of a readable API body), "status" (the
/// HTTP status answered), and "error" or "fault" when they apply.
/// Kept in memory for tests; optionally appended to a file as JSON lines, where the values of
/// secret keys ("token", "password") are masked and "form" is left out.
class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    /// Starts appending to `path` (created owner-only). False when it cannot be opened.
    bool openFile(const std::string& path);
    void append(Json entry);
    std::vector<Json> entries() const;
    /// The entries whose "path" equals `path`, in arrival order.
    std::vector<Json> entriesFor(const std::string& path) const;
    /// Every entry as one JSON line each, masked as in the file (for the admin endpoint).
    std::string jsonLines() const;
    void clear();

    /// The entry as the file shows it: secret values replaced by "***".
    static Json masked(const Json& entry);

private:
    mutable std::mutex m_mutex;
    std::vector<Json> m_entries;
    FILE* m_file = nullptr;
};
