/*
 * Reads typed values out of one request's parameters and flips per-user marks. The key is tested
 * before it is indexed, because operator[] on a const Json must not be given a missing key, and a
 * value of the wrong type becomes the fallback or an empty text instead of an exception. The page
 * and limit readers go through the integer reader and then force the range.
 */
#include "core/demo_call.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool digits(const std::string& s) {
    // A minus is skipped only when something follows it, so "-" alone fails in the loop. The cap
    // of 18 characters keeps std::stoll within long long.
    size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    if (i >= s.size() || s.size() > 18)
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

bool DemoCall::has(const char* key) const {
    return m_request.params.contains(key) && !m_request.params[key].is_null();
}

long long DemoCall::integer(const char* key, long long fallback) const {
    if (!m_request.params.contains(key))
        return fallback;
    const Json& v = m_request.params[key];
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_string() && digits(v.get<std::string>()))
        return std::stoll(v.get<std::string>());
    return fallback;
}

double DemoCall::real(const char* key, double fallback) const {
    if (!m_request.params.contains(key))
        return fallback;
    const Json& v = m_request.params[key];
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        char* end = nullptr;
        const std::string s = v.get<std::string>();
        const double d = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it cannot use, so "1.5x" is refused. An empty text
        // would also end at its terminator and needs its own test.
        if (!s.empty() && end && *end == '\0')
            return d;
    }
    return fallback;
}

std::string DemoCall::text(const char* key) const {
    if (!m_request.params.contains(key))
        return {};
    const Json& v = m_request.params[key];
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    if (v.is_number())
        return v.dump();
    return {};
}

long long DemoCall::page() const {
    return std::max(1LL, integer("page", 1));
}

long long DemoCall::limit(long long fallback) const {
    return std::clamp(integer("limit", fallback), 1LL, 50LL);
}

RouteTable::Reply DemoCall::needLogin() {
    return RouteTable::refuse("请先登录");
}

RouteTable::Reply toggle(std::set<std::pair<long long, long long>>& set, long long uid,
                         long long id, Json& counted, const char* countKey, const char* flagKey) {
    // insert reports false for a pair already in the set, and this call then removes the mark.
    const bool on = set.insert({uid, id}).second;
    if (!on)
        set.erase({uid, id});
    const long long n = std::max(0LL, counted.value(countKey, 0LL) + (on ? 1 : -1));
    counted[countKey] = n;
    Json data = Json::object();
    data[flagKey] = on ? 1 : 0;
    data[countKey] = n;
    return RouteTable::ok(std::move(data));
}
