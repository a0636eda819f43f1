#pragma once

#include "host/client/plugin_registrar.h"
#include "host/engine/desktop_host_plugin_api.h"

#include <map>
#include <memory>

namespace desktop_host {

// The process-wide table of registrar objects, one per host registrar. Each object is dropped,
// with its plug-ins, when the host reports its registrar destroyed.
class PluginRegistrarManager {
public:
    static PluginRegistrarManager& getInstance();

    PluginRegistrarManager(const PluginRegistrarManager&) = delete;
    PluginRegistrarManager& operator=(const PluginRegistrarManager&) = delete;

    // Creates the object on first use; null for a null handle.
    PluginRegistrar* getRegistrar(DesktopHostPluginRegistrarRef registrar);

private:
    PluginRegistrarManager() = default;

    static void onRegistrarDestroyed(DesktopHostPluginRegistrarRef registrar);

    std::map<DesktopHostPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> registrars_;
};

} // namespace desktop_host
