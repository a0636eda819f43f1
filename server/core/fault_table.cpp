#include "core/fault_table.h"

void FaultTable::set(const std::string& path, Fault fault) {
    std::lock_guard lock(m_mutex);
    if (fault.times == 0)
        m_faults.erase(path);
    else
        m_faults[path] = std::move(fault);
}

void FaultTable::clear(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_faults.erase(path);
}

void FaultTable::clearAll() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<Fault> FaultTable::take(const std::string& path, const Json& params) {
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(path);
    if (it == m_faults.end())
        it = m_faults.find(kEveryRoute);
    if (it == m_faults.end())
        return std::nullopt;
    if (it->second.page >= 0) {
        const auto page = params.find("page");
        if (page == params.end() || !page->is_number_integer() ||
            page->get<long long>() != it->second.page)
            return std::nullopt;
    }
    Fault f = it->second;
    if (it->second.times > 0 && --it->second.times == 0)
        m_faults.erase(it);
    return f;
}
