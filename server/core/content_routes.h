#pragma once

class StandinServer;

/// "/api/contents/...": categories, lists, archive, search, details of articles, series and
/// event timelines, likes, favourites, comments and replies, episode unlocking, and the ranking
/// lists named by the configuration's "rank_config".
class ContentRoutes {
public:
    static void install(StandinServer& server);
};
