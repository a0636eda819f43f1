#pragma once

#include "core/route_table.h"

#include <set>
#include <string>
#include <utility>

/// One demo request as the handlers read it: the caller's uid from the session token and the
/// parameters with the leniency of the site's server (numbers also accepted as digit texts).
class DemoCall {
public:
    DemoCall(const RouteTable::Request& request, long long uid) : m_request(request), m_uid(uid) {}

    /// 0 for the guest (an empty or unknown token).
    long long uid() const { return m_uid; }
    bool guest() const { return m_uid == 0; }
    bool has(const char* key) const;
    /// An integer, or a text of digits; `fallback` otherwise.
    long long integer(const char* key, long long fallback = 0) const;
    /// A real number, an integer or a numeric text; `fallback` otherwise.
    double real(const char* key, double fallback = 0) const;
    /// A text, or a number written as text; "" otherwise.
    std::string text(const char* key) const;
    /// "page", at least 1.
    long long page() const;
    /// "limit" between 1 and 50, `fallback` when absent.
    long long limit(long long fallback = 15) const;
    const Json& params() const { return m_request.params; }

    /// The refusal for a guest.
    static RouteTable::Reply needLogin();

private:
    const RouteTable::Request& m_request;
    long long m_uid;
};

/// Flips the caller's mark on item `id` (a like, a favourite) and keeps `countKey` of `counted` in
/// step; the reply carries the new flag under `flagKey` and the new count.
RouteTable::Reply toggle(std::set<std::pair<long long, long long>>& set, long long uid,
                         long long id, Json& counted, const char* countKey, const char* flagKey);
