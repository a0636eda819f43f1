#pragma once

#include <cstddef>
#include <string>

class StandinServer;

/// "/api/community/...": topic categories and topics, the feeds, posts and their comments and
/// replies, likes, favourites, search, the user's own posts, another user's posts and ratings.
class CommunityRoutes {
public:
    /// Characters of a new post's body that its cards show.
    static constexpr size_t kSummaryLength = 120;

    static void install(StandinServer& server);
    /// The start of `body` (UTF-8) that a new post's cards show.
    static std::string summary(const std::string& body);
};
