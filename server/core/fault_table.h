#pragma once

#include "core/fault.h"
#include "model/json.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

/// The fault switches by route path. Thread-safe: tests set them while requests run.
class FaultTable {
public:
    /// The path for a fault that applies to every route without a fault of its own.
    static constexpr const char* kEveryRoute = "*";

    void set(const std::string& path, Fault fault);
    void clear(const std::string& path);
    void clearAll();
    /// The fault for a request to `path` with `params`, counting one use of it; nullopt when
    /// none applies (a fault for another page does not).
    std::optional<Fault> take(const std::string& path, const Json& params = Json::object());

private:
    std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
};
