// The plug-in library's entry point, called once by the desktop host when it registers its
// plug-ins.
#ifndef KESTREL_PLUGIN_C_API_H
#define KESTREL_PLUGIN_C_API_H

#include "host/engine/desktop_host_plugin_api.h"

#if defined(_WIN32)
#if defined(KESTREL_PLUGIN_IMPLEMENTATION)
#define KESTREL_PLUGIN_EXPORT __declspec(dllexport)
#else
#define KESTREL_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define KESTREL_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
extern "C" {
#endif

KESTREL_PLUGIN_EXPORT void
KestrelPluginCApiRegisterWithRegistrar(DesktopHostPluginRegistrarRef registrar);

#if defined(__cplusplus)
}
#endif

#endif
