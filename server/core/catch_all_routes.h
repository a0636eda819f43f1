#pragma once

class StandinServer;

/// Placeholder answers for tests of the client's call functions, which send made-up ids as a
/// guest: each operation answers status 1 with an empty map, or an empty list where the client
/// reads a list, in place of the demo's answers. The stand-in itself never installs them; an
/// unknown path is always refused with an enciphered 404 envelope.
class CatchAllRoutes {
public:
    /// Puts a placeholder on every operation path, and every ranking path of the configuration,
    /// but the line probe, the configuration and the user.
    static void install(StandinServer& server);
};
