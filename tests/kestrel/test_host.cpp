/*
 * Drives one plug-in library through the engine's C interface. Construction opens the library,
 * finds its export, creates an engine with one registrar and, if asked, registers; each message is
 * then delivered through the engine, and its answers are gathered into a Replies. A failure along
 * the way is kept in error_ and leaves registered_ false, which is what loaded() reports.
 */
#include "test_host.h"

#include "host/client/method_call.h"
#include "host/client/standard_method_codec.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using RegisterFunction = void (*)(DesktopHostPluginRegistrarRef);
// Looked up by this exact text, so the library has to export the function with C linkage.
constexpr char kExportName[] = "KestrelPluginCApiRegisterWithRegistrar";

void* openLibrary(const std::string& file, std::string& error) {
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(file.c_str());
    if (module == nullptr) {
        error = "LoadLibrary failed with " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
#else
    // RTLD_NOW makes a missing symbol fail here, with a message, and not at the first call into
    // the library; RTLD_LOCAL keeps its symbols from resolving references in libraries loaded
    // later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlerror();
    }
    return handle;
#endif
}

RegisterFunction findExport(void* library) {
#if defined(_WIN32)
    return reinterpret_cast<RegisterFunction>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), kExportName)));
#else
    return reinterpret_cast<RegisterFunction>(dlsym(library, kExportName));
#endif
}

void closeLibrary(void* library) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

// Appends instead of overwriting, so a second answer to the same message shows up in onlyOne(). An
// empty answer becomes an empty vector, distinct from no answer at all.
void collectReply(const uint8_t* data, size_t size, void* userData) {
    auto* replies = static_cast<TestHost::Replies*>(userData);
    replies->answers.emplace_back(data, data + size);
}

} // namespace

TestHost::TestHost(const std::string& libraryFile, bool registerNow) {
    library_ = openLibrary(libraryFile, error_);
    if (library_ == nullptr) {
        return;
    }
    registerWithRegistrar_ = findExport(library_);
    if (registerWithRegistrar_ == nullptr) {
        error_ = std::string("no export ") + kExportName;
        return;
    }
    engine_ = DesktopHostEngineCreate();
    registrar_ = DesktopHostEngineCreateRegistrar(engine_);
    if (registerNow) {
        registerPlugin();
    }
}

// The flag is never reset, so a second call returns false even after destroyRegistrar() has
// cleared the handle.
bool TestHost::registerPlugin() {
    if (registerWithRegistrar_ == nullptr || registered_) {
        return false;
    }
    registerWithRegistrar_(registrar_);
    registered_ = true;
    return true;
}

TestHost::~TestHost() {
    // The registrar goes before the library, whose code its destruction handler is.
    DesktopHostEngineDestroy(engine_);
    if (library_ != nullptr) {
        closeLibrary(library_);
    }
}

TestHost::Replies TestHost::send(const std::string& channel, const std::vector<uint8_t>& message) {
    // The callback writes to this local through its address, so the engine has to deliver every
    // answer before the call below returns.
    Replies replies;
    DesktopHostEngineDeliverMessage(engine_, channel.c_str(), message.data(), message.size(),
                                    &collectReply, &replies);
    return replies;
}

TestHost::Replies TestHost::callMethod(const std::string& method,
                                       const desktop_host::EncodableValue& arguments) {
    const auto& codec = desktop_host::StandardMethodCodec::getInstance();
    return send("kestrel", codec.encodeMethodCall(desktop_host::MethodCall(method, arguments)));
}

// Leaves text untouched on failure; callers that ignore the result depend on that.
bool TestHost::successString(const Replies& replies, std::string& text) {
    if (!replies.onlyOne()) {
        return false;
    }
    const std::vector<uint8_t>& answer = replies.answers.front();
    auto envelope = desktop_host::StandardMethodCodec::getInstance().decodeEnvelope(answer.data(),
                                                                                    answer.size());
    // The order matters: an answer that can't be decoded has no envelope to look into, and
    // std::get would throw on a result that isn't a string.
    if (!envelope || !envelope->success || !std::holds_alternative<std::string>(envelope->result)) {
        return false;
    }
    text = std::get<std::string>(envelope->result);
    return true;
}

void TestHost::destroyRegistrar() {
    // Only the registrar goes; the engine and the library stay, so messages can still be sent
    // afterwards.
    DesktopHostEngineDestroyRegistrar(engine_, registrar_);
    registrar_ = nullptr;
}

bool TestHost::channelHasHandler(const std::string& channel) const {
    return DesktopHostEngineHasChannelCallback(engine_, channel.c_str());
}

size_t TestHost::pendingResponses() const {
    return DesktopHostEnginePendingResponses(engine_);
}
