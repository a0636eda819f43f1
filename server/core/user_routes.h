#pragma once

class StandinServer;

/// "/api/user/...", "/api/usercontents/..." and "/api/message/...": profile, invitations,
/// follows, records, withdrawal accounts, mail subscription, contributions, the service chat and
/// unread counts.
class UserRoutes {
public:
    static void install(StandinServer& server);
};
