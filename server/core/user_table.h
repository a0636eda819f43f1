#pragma once

#include "model/json.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The demo users and their sessions. A user is a full user map (every key of the client's
/// user model, of its exact kind); the guest answers for an empty or unknown token.
class UserTable {
public:
    /// Reads {"template": user, "guest": changes, "users": [changes...]}: each user is the
    /// template with its own keys replaced. False and `error` when the shape is wrong.
    bool load(const Json& fixture, std::string* error = nullptr);

    Json guest() const;
    /// The user of a session token, or the guest.
    Json byToken(const std::string& token) const;
    std::optional<Json> byUid(long long uid) const;
    /// The first user whose "username" is `username`.
    std::optional<Json> byUsername(const std::string& username) const;
    std::vector<Json> all() const;

    /// A new session for `uid`: a random 32-hex-digit token. Empty when there is no such user.
    std::string startSession(long long uid);
    void endSession(const std::string& token);
    /// The uid of a session, nullopt for none.
    std::optional<long long> uidOf(const std::string& token) const;

    /// Adds a user made from the template and `changes`; returns its uid ("uid" must be set).
    long long add(const Json& changes);
    /// Changes a user in place (balances, counts); false when there is no such user.
    bool update(long long uid, const std::function<void(Json&)>& change);

private:
    Json made(const Json& changes) const;

    mutable std::mutex m_mutex;
    Json m_template;
    Json m_guest;
    std::map<long long, Json> m_users;
    std::map<std::string, long long> m_sessions;
};
