#pragma once

#include "host/client/method_call.h"
#include "host/client/method_result.h"
#include "host/client/plugin.h"
#include "host/client/plugin_registrar.h"

#include <memory>

namespace kestrel {

// Answers "getPlatformVersion" on the channel "kestrel" with the family of the running Windows.
class KestrelPlugin : public desktop_host::Plugin {
public:
    // Sets up the channel and its handler and hands a new plug-in to the registrar object.
    static void registerPlugin(desktop_host::PluginRegistrar* registrar);

    KestrelPlugin() = default;
    ~KestrelPlugin() override;

    void answerMethodCall(const desktop_host::MethodCall& call,
                          std::unique_ptr<desktop_host::MethodResult> result);
};

} // namespace kestrel
