// The engine library's side of the C interface, kept small: one messenger per engine, channel
// callbacks keyed by name, and one-shot response handles.
#include "desktop_host_engine_api.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The record's address is the token handed to the plug-in, and its content is what the answer
// needs: the host's reply function and the pointer passed back to it.
struct DesktopHostMessageResponseHandle {
    DesktopHostReplyCallback reply;
    void* userData;
};

// Lives inside its engine, so each registrar of one engine hands out the same messenger, and the
// pointer is good for as long as the engine is.
struct DesktopHostMessenger {
    DesktopHostEngine* engine;
};

struct DesktopHostPluginRegistrar {
    DesktopHostEngine* engine;
    DesktopHostOnRegistrarDestroyed onDestroyed;
};

struct DesktopHostEngine {
    struct ChannelCallback {
        DesktopHostMessageCallback callback;
        void* userData;
    };

    // Points back at the engine that contains it, so an engine must stay at the address where it
    // was created.
    DesktopHostMessenger messenger{this};
    // Held by pointer, so that the handles given out stay valid when the vector grows or closes a
    // gap.
    std::vector<std::unique_ptr<DesktopHostPluginRegistrar>> registrars;
    std::map<std::string, ChannelCallback> callbacks;
    // A message is open while its handle's address is a key here. An answer is matched by
    // comparing addresses, before anything is read through the handle.
    std::map<const DesktopHostMessageResponseHandle*,
             std::unique_ptr<DesktopHostMessageResponseHandle>>
        pending;
    DesktopHostOutgoingCallback outgoing = nullptr;
    void* outgoingData = nullptr;
};

namespace {

// A null or unlisted registrar matches nothing and is ignored.
void destroyRegistrar(DesktopHostEngine* engine, DesktopHostPluginRegistrar* registrar) {
    auto it = std::find_if(engine->registrars.begin(), engine->registrars.end(),
                           [registrar](const auto& r) { return r.get() == registrar; });
    if (it == engine->registrars.end()) {
        return;
    }
    // The handler may still use the handle (its messenger), so it is freed only afterwards.
    std::unique_ptr<DesktopHostPluginRegistrar> owned = std::move(*it);
    // Unlisted before the handler runs, so a nested request to destroy the same registrar finds
    // nothing and the handler runs once.
    engine->registrars.erase(it);
    if (owned->onDestroyed != nullptr) {
        owned->onDestroyed(owned.get());
    }
}

} // namespace

extern "C" {

DesktopHostMessengerRef
DesktopHostPluginRegistrarGetMessenger(DesktopHostPluginRegistrarRef registrar) {
    return registrar == nullptr ? nullptr : &registrar->engine->messenger;
}

void DesktopHostPluginRegistrarSetDestructionHandler(DesktopHostPluginRegistrarRef registrar,
                                                     DesktopHostOnRegistrarDestroyed callback) {
    if (registrar != nullptr) {
        registrar->onDestroyed = callback;
    }
}

// True means that the outgoing handler was called, within this call; what the handler did with the
// message is not reported.
bool DesktopHostMessengerSend(DesktopHostMessengerRef messenger, const char* channel,
                              const uint8_t* message, size_t message_size) {
    if (messenger == nullptr || channel == nullptr || messenger->engine->outgoing == nullptr) {
        return false;
    }
    messenger->engine->outgoing(channel, message_size == 0 ? nullptr : message, message_size,
                                messenger->engine->outgoingData);
    return true;
}

bool DesktopHostMessengerSendResponse(DesktopHostMessengerRef messenger,
                                      const DesktopHostMessageResponseHandle* handle,
                                      const uint8_t* data, size_t data_size) {
    if (messenger == nullptr || handle == nullptr) {
        return false;
    }
    auto& pending = messenger->engine->pending;
    auto it = pending.find(handle);
    if (it == pending.end()) {
        return false;
    }
    std::unique_ptr<DesktopHostMessageResponseHandle> owned = std::move(it->second);
    // Taken out of the map before the reply runs: a second answer from inside the reply gets
    // false, and the pending count has already dropped. The local owner keeps the record alive
    // until the reply returns.
    pending.erase(it);
    owned->reply(data_size == 0 ? nullptr : data, data_size, owned->userData);
    return true;
}

void DesktopHostMessengerSetCallback(DesktopHostMessengerRef messenger, const char* channel,
                                     DesktopHostMessageCallback callback, void* user_data) {
    if (messenger == nullptr || channel == nullptr) {
        return;
    }
    auto& callbacks = messenger->engine->callbacks;
    if (callback == nullptr) {
        callbacks.erase(channel);
    } else {
        // Callback and user data are replaced together, so a new callback is not paired with the
        // old pointer.
        callbacks[channel] = {callback, user_data};
    }
}

DesktopHostEngineRef DesktopHostEngineCreate(void) {
    return new DesktopHostEngine;
}

void DesktopHostEngineDestroy(DesktopHostEngineRef engine) {
    if (engine == nullptr) {
        return;
    }
    // The vector is read afresh on each pass, because a destruction handler may itself destroy or
    // create registrars. The newest goes first, and the engine is still whole, so handlers can
    // take their callbacks off through the messenger.
    while (!engine->registrars.empty()) {
        destroyRegistrar(engine, engine->registrars.back().get());
    }
    // Frees the open handles without calling their replies.
    delete engine;
}

DesktopHostPluginRegistrarRef DesktopHostEngineCreateRegistrar(DesktopHostEngineRef engine) {
    if (engine == nullptr) {
        return nullptr;
    }
    // Starts without a destruction handler; the plug-in may set one later through the handle.
    engine->registrars.push_back(
        std::make_unique<DesktopHostPluginRegistrar>(DesktopHostPluginRegistrar{engine, nullptr}));
    return engine->registrars.back().get();
}

void DesktopHostEngineDestroyRegistrar(DesktopHostEngineRef engine,
                                       DesktopHostPluginRegistrarRef registrar) {
    if (engine != nullptr) {
        destroyRegistrar(engine, registrar);
    }
}

DesktopHostMessengerRef DesktopHostEngineGetMessenger(DesktopHostEngineRef engine) {
    return engine == nullptr ? nullptr : &engine->messenger;
}

void DesktopHostEngineDeliverMessage(DesktopHostEngineRef engine, const char* channel,
                                     const uint8_t* data, size_t data_size,
                                     DesktopHostReplyCallback reply, void* user_data) {
    if (engine == nullptr || channel == nullptr || reply == nullptr) {
        return;
    }
    auto it = engine->callbacks.find(channel);
    if (it == engine->callbacks.end()) {
        reply(nullptr, 0, user_data);
        return;
    }
    // Copied, because the callback may replace itself while it runs.
    const DesktopHostEngine::ChannelCallback target = it->second;
    auto handle = std::make_unique<DesktopHostMessageResponseHandle>(
        DesktopHostMessageResponseHandle{reply, user_data});
    const DesktopHostMessageResponseHandle* token = handle.get();
    // Listed before the callback runs, because the callback may answer at once and the answer must
    // find the token. Such an answer frees the handle before the callback returns.
    engine->pending.emplace(token, std::move(handle));
    // This record lives on the stack and ends with the call, whereas the token stays open, so a
    // plug-in may answer later if it keeps the token and not the message pointer.
    const DesktopHostMessage message{sizeof(DesktopHostMessage), channel,
                                     data_size == 0 ? nullptr : data, data_size, token};
    target.callback(&engine->messenger, &message, target.userData);
}

void DesktopHostEngineSetOutgoingHandler(DesktopHostEngineRef engine,
                                         DesktopHostOutgoingCallback callback, void* user_data) {
    // A null callback switches sending off: DesktopHostMessengerSend then returns false.
    if (engine != nullptr) {
        engine->outgoing = callback;
        engine->outgoingData = user_data;
    }
}

bool DesktopHostEngineHasChannelCallback(DesktopHostEngineRef engine, const char* channel) {
    return engine != nullptr && channel != nullptr && engine->callbacks.count(channel) != 0;
}

size_t DesktopHostEnginePendingResponses(DesktopHostEngineRef engine) {
    return engine == nullptr ? 0 : engine->pending.size();
}

} // extern "C"
