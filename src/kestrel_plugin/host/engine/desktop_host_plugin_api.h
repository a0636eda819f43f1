// Plug-in side of the desktop host engine's C interface: what a plug-in library calls.
#ifndef DESKTOP_HOST_PLUGIN_API_H
#define DESKTOP_HOST_PLUGIN_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "desktop_host_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct DesktopHostPluginRegistrar* DesktopHostPluginRegistrarRef;
typedef struct DesktopHostMessenger* DesktopHostMessengerRef;

// Opaque token of one incoming message; answered at most once with
// DesktopHostMessengerSendResponse.
typedef struct DesktopHostMessageResponseHandle DesktopHostMessageResponseHandle;

typedef struct {
    // sizeof(DesktopHostMessage), so that the record can grow.
    size_t struct_size;
    const char* channel;
    const uint8_t* message;
    size_t message_size;
    // Null for a message that expects no answer.
    const DesktopHostMessageResponseHandle* response_handle;
} DesktopHostMessage;

typedef void (*DesktopHostMessageCallback)(DesktopHostMessengerRef messenger,
                                           const DesktopHostMessage* message, void* user_data);

typedef void (*DesktopHostOnRegistrarDestroyed)(DesktopHostPluginRegistrarRef registrar);

DESKTOP_HOST_EXPORT DesktopHostMessengerRef
DesktopHostPluginRegistrarGetMessenger(DesktopHostPluginRegistrarRef registrar);

// The handler runs once, when the host destroys the registrar, before the handle becomes invalid.
DESKTOP_HOST_EXPORT void
DesktopHostPluginRegistrarSetDestructionHandler(DesktopHostPluginRegistrarRef registrar,
                                                DesktopHostOnRegistrarDestroyed callback);

// Sends a message without an answer; false when nobody on the other side takes the channel.
DESKTOP_HOST_EXPORT bool DesktopHostMessengerSend(DesktopHostMessengerRef messenger,
                                                  const char* channel, const uint8_t* message,
                                                  size_t message_size);

// Answers an incoming message; an empty answer (size 0) means "not implemented". False when the
// handle is unknown or already answered.
DESKTOP_HOST_EXPORT bool
DesktopHostMessengerSendResponse(DesktopHostMessengerRef messenger,
                                 const DesktopHostMessageResponseHandle* handle,
                                 const uint8_t* data, size_t data_size);

// Replaces the callback of one channel; a null callback removes it.
DESKTOP_HOST_EXPORT void DesktopHostMessengerSetCallback(DesktopHostMessengerRef messenger,
                                                         const char* channel,
                                                         DesktopHostMessageCallback callback,
                                                         void* user_data);

#if defined(__cplusplus)
}
#endif

#endif
