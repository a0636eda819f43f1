#pragma once

#include "core/route_table.h"

#include <functional>
#include <string>

class DemoCall;
class DemoContent;
class StandinServer;

/// The demo operations of the stand-in, added to its route table. Each area of operations has
/// its own class with an install function (account, contents, community, home, user, payments,
/// welfare); this one installs them and gives them their common way of running.
class DemoRoutes {
public:
    using Handler = std::function<RouteTable::Reply(DemoContent&, const DemoCall&)>;

    /// Every operation: the line probe, the configuration and the user, and with `demo` every
    /// other operation of the site over the demo content.
    static void installAll(StandinServer& server, bool demo = true);
    /// "/api/callback/checkLine" (its answer is shaped by the line's probe behaviour first).
    static void installLine(StandinServer& server);
    /// "/api/home/config".
    static void installConfig(StandinServer& server);
    /// "/api/user/userInfo".
    static void installUser(StandinServer& server);

    /// A configuration patch whose version notice is one minor version newer than the program
    /// (`StandinServer::setConfigPatch`): the settings' update check and the start-up chain then
    /// offer the update.
    static Json newerVersionPatch();
    /// "1.5.0" for "1.4.0": the middle number one up, the ones after it 0.
    static std::string newerVersion(const std::string& version);

    /// Adds `path`: the handler runs with the demo content locked and the caller's uid.
    static void add(StandinServer& server, const std::string& path, Handler handler);
};
