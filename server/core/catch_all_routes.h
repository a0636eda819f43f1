#pragma once

class StandinServer;

/// Placeholder answers for the client's operations that have no demo route yet: each answers
/// status 1 with an empty map, or an empty list where the client reads a list. Operations that
/// already have a route keep it.
class CatchAllRoutes {
public:
    /// Adds a placeholder for every operation path, and every ranking path of the configuration,
    /// that the route table lacks.
    static void install(StandinServer& server);
};
