// The stand-in a frame benchmark talks to: one line, its CA trusted by the program's requests.
#pragma once

#include "core/standin_server.h"

#include <QByteArray>

#include <cstdio>
#include <memory>
#include <string>

namespace Bench {

/// Starts the stand-in; null, with the reason on the standard error, when it did not start.
inline std::unique_ptr<StandinServer> startStandin() {
    StandinServer::Options options;
    options.lines = 1;
    auto server = std::make_unique<StandinServer>(options);
    std::string error;
    if (!server->start(&error)) {
        std::fprintf(stderr, "stand-in did not start: %s\n", error.c_str());
        return nullptr;
    }
    qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(server->caFile()));
    return server;
}

} // namespace Bench
