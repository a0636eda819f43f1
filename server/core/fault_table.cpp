/*
 * Keeps one fault for each path and hands out copies to requests. Looking up, counting and
 * removing happen under one lock, so two requests at once cannot both take the last use.
 */
#include "core/fault_table.h"

#include <charconv>

namespace {

// The page a request asks for, read as the routes read it: a number or a text of digits.
std::optional<long long> pageOf(const Json& params) {
    if (!params.is_object())
        return std::nullopt;
    const auto it = params.find("page");
    if (it == params.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<long long>();
    if (!it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

} // namespace

void FaultTable::set(const std::string& path, Fault fault) {
    std::lock_guard lock(m_mutex);
    // take only counts down values above 0, so a stored 0 would apply without end; it removes the
    // entry instead.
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
    // "*" is tried only when the path has no entry. A path's own fault for another page still
    // hides it.
    if (it == m_faults.end())
        it = m_faults.find(kEveryRoute);
    if (it == m_faults.end())
        return std::nullopt;
    // A request without a readable page compares unequal too, and returning here leaves the count
    // untouched.
    if (it->second.page >= 0 && pageOf(params) != it->second.page)
        return std::nullopt;
    // Copied first, because the entry may be erased on the next line.
    Fault f = it->second;
    if (it->second.times > 0 && --it->second.times == 0)
        m_faults.erase(it);
    return f;
}
