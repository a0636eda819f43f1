#pragma once

class StandinServer;

/// "/api/app/...": the categories and lists of recommended apps.
class WelfareRoutes {
public:
    static void install(StandinServer& server);
};
