#include "kestrel_plugin/kestrel_plugin_c_api.h"

#include "host/client/plugin_registrar_manager.h"
#include "kestrel_plugin.h"

void KestrelPluginCApiRegisterWithRegistrar(DesktopHostPluginRegistrarRef registrar) {
    // Called from C: out of memory leaves the plug-in unregistered rather than unwinding into
    // the host.
    try {
        kestrel::KestrelPlugin::registerPlugin(
            desktop_host::PluginRegistrarManager::getInstance().getRegistrar(registrar));
    } catch (...) {
    }
}
