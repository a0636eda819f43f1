/*
 * Keeps the demo users in memory, each as a complete JSON map, together with the sessions that
 * point at them. A load fills the template, the guest and the users; later reads hand out copies,
 * so a caller changes a stored user only through update or by adding one with the same uid.
 * Sessions hold a uid rather than a user, so a change shows at the next lookup by token. One mutex
 * guards all of this state.
 */
#include "core/user_table.h"

#include <openssl/rand.h>

#include <cstdio>

namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null error
// drops the text.
bool fail(std::string* error, const char* why) {
    if (error)
        *error = std::string("users fixture: ") + why;
    return false;
}

} // namespace

// Replaces whole top-level values: a nested object in the changes takes the place of the
// template's and is not merged with it. It takes no lock, because its callers already hold the
// mutex, which can't be locked twice by one thread.
Json UserTable::made(const Json& changes) const {
    Json user = m_template;
    for (const auto& [key, value] : changes.items())
        user[key] = value;
    return user;
}

bool UserTable::load(const Json& fixture, std::string* error) {
    if (!fixture.is_object() || !fixture.value("template", Json()).is_object())
        return fail(error, "no template");
    if (!fixture.value("guest", Json()).is_object() || !fixture.value("users", Json()).is_array())
        return fail(error, "no guest or users");
    std::lock_guard lock(m_mutex);
    // The template must be set before the guest and the users, which are built from it.
    m_template = fixture["template"];
    m_guest = made(fixture["guest"]);
    m_users.clear();
    // Tokens from before a reload end here, so they answer with the guest afterwards.
    m_sessions.clear();
    for (const auto& changes : fixture["users"]) {
        if (!changes.is_object() || !changes.value("uid", Json()).is_number_integer())
            return fail(error, "a user without an integer uid");
        // With a repeated uid the later entry replaces the earlier one.
        m_users[changes["uid"].get<long long>()] = made(changes);
    }
    return true;
}

Json UserTable::guest() const {
    std::lock_guard lock(m_mutex);
    return m_guest;
}

Json UserTable::byToken(const std::string& token) const {
    std::lock_guard lock(m_mutex);
    const auto s = m_sessions.find(token);
    if (token.empty() || s == m_sessions.end())
        return m_guest;
    const auto u = m_users.find(s->second);
    return u == m_users.end() ? m_guest : u->second;
}

std::optional<Json> UserTable::byUid(long long uid) const {
    std::lock_guard lock(m_mutex);
    const auto u = m_users.find(uid);
    if (u == m_users.end())
        return std::nullopt;
    return u->second;
}

std::optional<Json> UserTable::byUsername(const std::string& username) const {
    std::lock_guard lock(m_mutex);
    // The map is ordered by uid, so of two users with one name the lower uid answers.
    for (const auto& [uid, user] : m_users)
        if (user.value("username", std::string()) == username)
            return user;
    return std::nullopt;
}

std::vector<Json> UserTable::all() const {
    std::lock_guard lock(m_mutex);
    std::vector<Json> out;
    for (const auto& [uid, user] : m_users)
        out.push_back(user);
    return out;
}

std::string UserTable::startSession(long long uid) {
    unsigned char raw[16];
    // A token is given out only if the random source succeeded; otherwise the caller gets the
    // empty string, as for an unknown user.
    if (RAND_bytes(raw, sizeof raw) != 1)
        return {};
    std::string token;
    for (unsigned char b : raw) {
        // Two digits and the terminating null: byte 10 becomes "0a", so 16 bytes always give 32
        // characters.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    std::lock_guard lock(m_mutex);
    if (!m_users.count(uid))
        return {};
    m_sessions[token] = uid;
    return token;
}

void UserTable::endSession(const std::string& token) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(token);
}

std::optional<long long> UserTable::uidOf(const std::string& token) const {
    std::lock_guard lock(m_mutex);
    const auto s = m_sessions.find(token);
    if (s == m_sessions.end())
        return std::nullopt;
    return s->second;
}

long long UserTable::add(const Json& changes) {
    std::lock_guard lock(m_mutex);
    Json user = made(changes);
    // Read from the merged user, so changes without a uid take the template's, and a uid already
    // in the table has its user replaced.
    const long long uid = user.value("uid", 0LL);
    m_users[uid] = std::move(user);
    return uid;
}

bool UserTable::update(long long uid, const std::function<void(Json&)>& change) {
    std::lock_guard lock(m_mutex);
    const auto u = m_users.find(uid);
    if (u == m_users.end())
        return false;
    // Runs with the mutex held: the callback must not call back into this table, or it would block
    // on its own lock.
    change(u->second);
    return true;
}
