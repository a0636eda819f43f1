#pragma once

#include "host/client/binary_messenger_impl.h"
#include "host/client/plugin.h"
#include "host/engine/desktop_host_plugin_api.h"

#include <memory>
#include <vector>

namespace desktop_host {

// The client-side object of one host registrar: its messenger and the plug-ins added to it.
class PluginRegistrar {
public:
    explicit PluginRegistrar(DesktopHostPluginRegistrarRef registrar);
    ~PluginRegistrar();
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    DesktopHostPluginRegistrarRef registrar() const { return registrar_; }
    BinaryMessenger* messenger() { return messenger_.get(); }

    // Takes ownership; the plug-in lives as long as this object.
    void addPlugin(std::unique_ptr<Plugin> plugin);

private:
    DesktopHostPluginRegistrarRef registrar_;
    std::unique_ptr<BinaryMessengerImpl> messenger_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

} // namespace desktop_host
