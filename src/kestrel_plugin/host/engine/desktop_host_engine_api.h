// Embedder side of the desktop host engine: what the program hosting the plug-ins calls.
#ifndef DESKTOP_HOST_ENGINE_API_H
#define DESKTOP_HOST_ENGINE_API_H

#include "desktop_host_plugin_api.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct DesktopHostEngine* DesktopHostEngineRef;

// Receives one answer; data is null and size 0 for an empty answer.
typedef void (*DesktopHostReplyCallback)(const uint8_t* data, size_t data_size, void* user_data);

// Receives what a plug-in sends with DesktopHostMessengerSend.
typedef void (*DesktopHostOutgoingCallback)(const char* channel, const uint8_t* data,
                                            size_t data_size, void* user_data);

DESKTOP_HOST_EXPORT DesktopHostEngineRef DesktopHostEngineCreate(void);

// Destroys the registrars still alive, then the engine; unanswered messages are dropped.
DESKTOP_HOST_EXPORT void DesktopHostEngineDestroy(DesktopHostEngineRef engine);

DESKTOP_HOST_EXPORT DesktopHostPluginRegistrarRef
DesktopHostEngineCreateRegistrar(DesktopHostEngineRef engine);

// Runs the registrar's destruction handler, then invalidates the handle.
DESKTOP_HOST_EXPORT void DesktopHostEngineDestroyRegistrar(DesktopHostEngineRef engine,
                                                           DesktopHostPluginRegistrarRef registrar);

DESKTOP_HOST_EXPORT DesktopHostMessengerRef
DesktopHostEngineGetMessenger(DesktopHostEngineRef engine);

// Hands a message to the channel's callback. A channel without a callback is answered at once
// with an empty answer. The reply callback runs once, whenever the message is answered.
DESKTOP_HOST_EXPORT void DesktopHostEngineDeliverMessage(DesktopHostEngineRef engine,
                                                         const char* channel, const uint8_t* data,
                                                         size_t data_size,
                                                         DesktopHostReplyCallback reply,
                                                         void* user_data);

DESKTOP_HOST_EXPORT void DesktopHostEngineSetOutgoingHandler(DesktopHostEngineRef engine,
                                                             DesktopHostOutgoingCallback callback,
                                                             void* user_data);

DESKTOP_HOST_EXPORT bool DesktopHostEngineHasChannelCallback(DesktopHostEngineRef engine,
                                                             const char* channel);

// Messages handed to a callback and not answered yet.
DESKTOP_HOST_EXPORT size_t DesktopHostEnginePendingResponses(DesktopHostEngineRef engine);

#if defined(__cplusplus)
}
#endif

#endif
