#pragma once

class StandinServer;

/// "/api/account/...": password login and registration (each gives a session token), and the
/// e-mail code, check, binding and change.
class AccountRoutes {
public:
    static void install(StandinServer& server);
};
