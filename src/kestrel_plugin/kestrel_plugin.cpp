#include "kestrel_plugin.h"

#include "host/client/method_channel.h"
#include "host/client/standard_method_codec.h"

#include <windows.h>

#include <cstring>
#include <sstream>
#include <string_view>

namespace kestrel {

namespace {

constexpr char kChannelName[] = "kestrel";
constexpr std::string_view kGetPlatformVersion = "getPlatformVersion";

static_assert(sizeof(OSVERSIONINFOEXW) == 284, "the version record VerifyVersionInfoW expects");

bool osVersionAtLeast(WORD major, WORD minor, WORD servicePackMajor) {
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = servicePackMajor;

    DWORDLONG conditionMask = 0;
    conditionMask = VerSetConditionMask(conditionMask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    conditionMask = VerSetConditionMask(conditionMask, VER_MINORVERSION, VER_GREATER_EQUAL);
    conditionMask = VerSetConditionMask(conditionMask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);

    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              conditionMask) != FALSE;
}

} // namespace

KestrelPlugin::~KestrelPlugin() = default;

void KestrelPlugin::registerPlugin(desktop_host::PluginRegistrar* registrar) {
    if (registrar == nullptr) {
        return;
    }
    auto channel = std::make_unique<desktop_host::MethodChannel>(
        registrar->messenger(), kChannelName, &desktop_host::StandardMethodCodec::getInstance());

    auto plugin = std::make_unique<KestrelPlugin>();

    // The handler is kept by the registrar object's messenger, not by the channel (which goes at
    // the end of this function), and the plug-in by the registrar object itself. Its destructor
    // deletes the plug-in first and the messenger after it, which takes the handler off the
    // engine: for the rest of that destructor the handler outlives the plug-in, and the plain
    // pointer relies on no message being delivered in between.
    channel->setMethodCallHandler(
        [plugin = plugin.get()](const desktop_host::MethodCall& call,
                                std::unique_ptr<desktop_host::MethodResult> result) {
            plugin->answerMethodCall(call, std::move(result));
        });

    registrar->addPlugin(std::move(plugin));
}

void KestrelPlugin::answerMethodCall(const desktop_host::MethodCall& call,
                                     std::unique_ptr<desktop_host::MethodResult> result) {
    // Compares length and bytes, so a longer name or one with an embedded NUL does not match.
    if (std::string_view(call.methodName()) != kGetPlatformVersion) {
        result->notImplemented();
        return;
    }

    std::ostringstream version;
    version << "Windows ";
    if (osVersionAtLeast(10, 0, 0)) {
        version << "10+";
    } else if (osVersionAtLeast(6, 2, 0)) {
        version << "8";
    } else if (osVersionAtLeast(6, 1, 0)) {
        version << "7";
    }
    result->success(desktop_host::EncodableValue(version.str()));
}

} // namespace kestrel
