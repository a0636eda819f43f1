#pragma once

// Shared set-up of the client tests: an in-process stand-in over real TLS whose CA the client
// trusts through ORVANE_CA_FILE, and a fresh settings box.
#include "api/api_hooks.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "model/json.h"
#include "store/kv_box.h"

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace NetTest {

/// The identity every test request carries, in its order.
inline AppInfo identity() {
    return {{"oauth_id", "d41d8cd98f00b204e9800998ecf8427e"},
            {"bundleId", "com.orvane.desktop"},
            {"version", "1.4.0"},
            {"oauth_type", "windows"}};
}

/// The identity followed by "token", as the stand-in must receive it.
inline Json identityWithToken(const QString& token) {
    Json map = Json::object();
    for (const auto& [k, v] : identity())
        map[k.toStdString()] = v.toStdString();
    map["token"] = token.toStdString();
    return map;
}

/// A started stand-in whose CA the client trusts; the first call sets ORVANE_CA_FILE and wires the
/// API's calls into the hooks below them as the program does, so it must come before the first
/// request of the test program.
inline std::unique_ptr<StandinServer> startServer(StandinServer::Options options) {
    auto server = std::make_unique<StandinServer>(std::move(options));
    std::string error;
    if (!server->start(&error)) {
        qWarning("stand-in did not start: %s", error.c_str());
        return nullptr;
    }
    qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(server->caFile()));
    wireApiHooks();
    return server;
}

/// Opens a settings box in `dir` and makes it the program's.
inline std::unique_ptr<KvBox> openSettingsBox(const QTemporaryDir& dir) {
    auto box = KvBox::open(dir.path(), QStringLiteral("vexabox"), KvBox::OnCorrupt::RebuildEmpty);
    AppGlobal::settingsBox = box.get();
    AppGlobal::appinfo = identity();
    return box;
}

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace NetTest
