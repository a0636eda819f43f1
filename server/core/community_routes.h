#pragma once

class StandinServer;

/// "/api/community/...": topic categories and topics, the feeds, posts and their comments and
/// replies, likes, favourites, search, the user's own posts, another user's posts and ratings.
class CommunityRoutes {
public:
    static void install(StandinServer& server);
};
