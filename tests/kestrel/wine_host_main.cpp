// Runs the Windows build of the plug-in against the system's own version verification.
// Usage: kestrel_wine_host <plug-in DLL> <expected ending: 10+, 8, 7 or none>
#include "test_host.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

// Counts a failure and carries on, so one run reports every broken expectation; main turns the
// count into the exit code.
void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: %s <plug-in DLL> <10+|8|7|none>\n", argv[0]);
        return 2;
    }
    const std::string ending = argv[2];
    // "8" gives "Windows 8", while "none" gives "Windows " with the trailing space, the reply for
    // a system below every version the plug-in tries.
    const std::string expected = "Windows " + (ending == "none" ? std::string() : ending);

    TestHost host(argv[1]);
    if (!host.loaded()) {
        std::printf("FAIL: %s\n", host.error().c_str());
        return 1;
    }
    check(host.channelHasHandler("kestrel"), "the channel has a handler after registration");

    std::string reply;
    const bool answered = TestHost::successString(host.callMethod("getPlatformVersion"), reply);
    check(answered && reply == expected, "reply '" + reply + "', expected '" + expected + "'");

    std::string withArguments;
    desktop_host::EncodableMap arguments{
        {desktop_host::EncodableValue("key"), desktop_host::EncodableValue(int32_t{1})}};
    // The result can be ignored: on failure withArguments stays empty, and that never equals
    // expected, which begins with "Windows ".
    TestHost::successString(
        host.callMethod("getPlatformVersion", desktop_host::EncodableValue(arguments)),
        withArguments);
    check(withArguments == expected, "arguments change nothing");

    check(host.callMethod("getPlatformVersionX").emptyAnswer(), "a longer name is not implemented");
    check(host.callMethod("getplatformversion").emptyAnswer(),
          "a name in another case is not implemented");
    // The bytes hold a one-letter name but no argument value after it, so the message ends too
    // early to be a call.
    check(host.send("kestrel", {0x07, 0x01, 'x'}).emptyAnswer(),
          "a message that is not a method call gets the empty answer");
    check(host.pendingResponses() == 0, "every call was answered");

    // Comes after all checks that need the handler, since registration can't be repeated on this
    // host.
    host.destroyRegistrar();
    check(!host.channelHasHandler("kestrel"), "the handler goes with the registrar");
    check(host.callMethod("getPlatformVersion").emptyAnswer(),
          "after the registrar is gone the channel answers empty");

    std::printf("%s: reply '%s'\n", failures == 0 ? "ok" : "FAILED", reply.c_str());
    // A wrong command line returned 2 above, so a caller can tell it from a failed check.
    return failures == 0 ? 0 : 1;
}
