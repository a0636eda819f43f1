#include "host/client/plugin_registrar.h"

namespace desktop_host {

PluginRegistrar::PluginRegistrar(DesktopHostPluginRegistrarRef registrar)
    : registrar_(registrar), messenger_(std::make_unique<BinaryMessengerImpl>(
                                 DesktopHostPluginRegistrarGetMessenger(registrar))) {}

PluginRegistrar::~PluginRegistrar() {
    // Handlers may point at plug-ins without owning them: the plug-ins go first, then the
    // messenger, which takes the handlers off the engine.
    plugins_.clear();
    messenger_.reset();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
}

} // namespace desktop_host
