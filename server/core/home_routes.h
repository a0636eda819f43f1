#pragma once

class StandinServer;

/// "/api/home/..." beyond the configuration: click reports, the line report, the contact groups,
/// the pre-signed upload address and redeem codes.
class HomeRoutes {
public:
    static void install(StandinServer& server);
};
