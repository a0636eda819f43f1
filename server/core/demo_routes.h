#pragma once

class StandinServer;

/// The demo operations of the stand-in, added to its route table. Each area of operations has
/// its own install function so that areas can be added one file at a time.
class DemoRoutes {
public:
    /// Every demo operation.
    static void installAll(StandinServer& server);
    /// "/api/callback/checkLine" (its answer is shaped by the line's probe behaviour first).
    static void installLine(StandinServer& server);
    /// "/api/home/config".
    static void installHome(StandinServer& server);
    /// "/api/user/userInfo".
    static void installUser(StandinServer& server);
};
