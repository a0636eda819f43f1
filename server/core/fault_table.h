#pragma once

#include "core/fault.h"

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
    /// The fault for a request to `path`, counting one use of it; nullopt when none applies.
    std::optional<Fault> take(const std::string& path);

private:
    std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
};
