#pragma once

#include "host/client/encodable_value.h"
#include "host/engine/desktop_host_engine_api.h"

#include <cstdint>
#include <string>
#include <vector>

// Plays the desktop host for one plug-in library: loads it at run time, gives it one registrar
// through its export (called once), and sends messages through the engine's messenger.
class TestHost {
public:
    // Every answer a message received; a correct host sees exactly one.
    struct Replies {
        std::vector<std::vector<uint8_t>> answers;
        bool onlyOne() const { return answers.size() == 1; }
        bool emptyAnswer() const { return onlyOne() && answers.front().empty(); }
    };

    // Registers at once unless told otherwise; registerPlugin then does it, once.
    explicit TestHost(const std::string& libraryFile, bool registerNow = true);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    bool registerPlugin();
    bool loaded() const { return registered_; }
    const std::string& error() const { return error_; }

    Replies send(const std::string& channel, const std::vector<uint8_t>& message);
    Replies callMethod(const std::string& method,
                       const desktop_host::EncodableValue& arguments = {});
    // The string of a single success answer; false when the answers are anything else.
    static bool successString(const Replies& replies, std::string& text);

    void destroyRegistrar();
    bool channelHasHandler(const std::string& channel) const;
    size_t pendingResponses() const;

private:
    void* library_ = nullptr;
    void (*registerWithRegistrar_)(DesktopHostPluginRegistrarRef) = nullptr;
    DesktopHostEngineRef engine_ = nullptr;
    DesktopHostPluginRegistrarRef registrar_ = nullptr;
    bool registered_ = false;
    std::string error_;
};
