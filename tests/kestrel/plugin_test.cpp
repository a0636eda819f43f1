#include "allocation_tracker.h"
#include "test_host.h"
#include "winver_standin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using desktop_host::EncodableList;
using desktop_host::EncodableMap;
using desktop_host::EncodableValue;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<WinverStandinCall> versionCalls() {
    std::vector<WinverStandinCall> calls(WinverStandinCallCount());
    for (size_t i = 0; i < calls.size(); ++i) {
        WinverStandinCallAt(i, &calls[i]);
    }
    return calls;
}

class KestrelPluginTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests can use host
    // without checking it again.
    void SetUp() override {
        WinverStandinSetVersion(10, 0, 0);
        host = std::make_unique<TestHost>(KESTREL_PLUGIN_FILE);
        ASSERT_TRUE(host->loaded()) << host->error();
        WinverStandinClearCalls();
    }

    // A failed call is reported but doesn't stop the test: reply then stays empty, and the
    // caller's comparison fails as well.
    std::string platformVersion(const EncodableValue& arguments = {}) {
        std::string reply;
        EXPECT_TRUE(
            TestHost::successString(host->callMethod("getPlatformVersion", arguments), reply));
        return reply;
    }

    std::unique_ptr<TestHost> host;
};

struct VersionCase {
    DWORD major;
    DWORD minor;
    WORD servicePack;
    const char* reply;
    // How many versions are tried before one holds (or all three fail).
    size_t tests;
};

} // namespace

TEST_F(KestrelPluginTest, RegistersTheChannelAndAsksNothingYet) {
    EXPECT_TRUE(host->channelHasHandler("kestrel"));
    EXPECT_EQ(WinverStandinCallCount(), 0u);
}

TEST_F(KestrelPluginTest, RepliesWithTheFamilyOfTheReportedVersion) {
    // Each row is a walk down the list of minimum versions. 6.3 is below 10.0 but not below 6.2,
    // so it stops at the second try with "Windows 8"; 6.0 is below 6.1 too, so all three fail and
    // the reply keeps only "Windows " with its trailing space.
    const std::vector<VersionCase> table = {
        {10, 0, 0, "Windows 10+", 1}, {6, 3, 0, "Windows 8", 2}, {6, 2, 0, "Windows 8", 2},
        {6, 1, 1, "Windows 7", 3},    {6, 1, 0, "Windows 7", 3}, {6, 0, 2, "Windows ", 3},
        {5, 1, 3, "Windows ", 3},
    };
    // The versions asked for, in order; each record as VerifyVersionInfoW expects it.
    const std::vector<std::tuple<DWORD, DWORD>> asked = {{10, 0}, {6, 2}, {6, 1}};
    for (const VersionCase& c : table) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        WinverStandinSetVersion(c.major, c.minor, c.servicePack);
        WinverStandinClearCalls();

        EXPECT_EQ(platformVersion(), c.reply);

        const std::vector<WinverStandinCall> calls = versionCalls();
        // Has to be fatal: the loop below uses the call's position as an index into asked, which
        // holds three entries.
        ASSERT_EQ(calls.size(), c.tests);
        for (size_t i = 0; i < calls.size(); ++i) {
            const OSVERSIONINFOEXW& info = calls[i].info;
            // The size of the wide-character structure: five 4-byte fields, 128 two-byte
            // characters, three 2-byte fields and two single bytes, so 20 + 256 + 6 + 2 = 284.
            EXPECT_EQ(info.dwOSVersionInfoSize, 284u);
            EXPECT_EQ(info.dwMajorVersion, std::get<0>(asked[i]));
            EXPECT_EQ(info.dwMinorVersion, std::get<1>(asked[i]));
            // Stays zero in the rows with a service pack too, since the plug-in asks for a minimum
            // and not for the reported value.
            EXPECT_EQ(info.wServicePackMajor, 0u);
            EXPECT_EQ(info.wServicePackMinor, 0u);
            EXPECT_EQ(info.wSuiteMask, 0u);
            EXPECT_EQ(info.wProductType, 0u);
            EXPECT_EQ(info.dwBuildNumber, 0u);
            EXPECT_EQ(info.dwPlatformId, 0u);
            const WCHAR blank[128] = {};
            // Compares the whole array and not just the text up to the first NUL, so leftover
            // stack contents behind it would show.
            EXPECT_EQ(std::memcmp(info.szCSDVersion, blank, sizeof blank), 0);
            // Bits 0, 1 and 5, the same three fields whose slots are filled in the condition mask
            // below.
            EXPECT_EQ(calls[i].typeMask, 0x23u);
            // Greater-or-equal (3) for major (slot 1), minor (slot 0) and service-pack major
            // (slot 5), three bits a slot.
            EXPECT_EQ(calls[i].conditionMask, (3ull << 3) | 3ull | (3ull << 15));
        }
    }
}

TEST_F(KestrelPluginTest, ArgumentsChangeNothing) {
    // The reported version is 6.1 while several arguments hold a 10, so a plug-in that read them
    // could not go unnoticed.
    WinverStandinSetVersion(6, 1, 0);
    const std::vector<EncodableValue> arguments = {
        EncodableValue(),
        EncodableValue("10"),
        EncodableValue(int32_t{10}),
        EncodableValue(EncodableList{EncodableValue(1.5), EncodableValue(true)}),
        EncodableValue(EncodableMap{{EncodableValue("major"), EncodableValue(int64_t{10})}}),
    };
    for (const EncodableValue& argument : arguments) {
        EXPECT_EQ(platformVersion(argument), "Windows 7");
    }
}

TEST_F(KestrelPluginTest, OtherMethodsAreNotImplemented) {
    // Near misses of the real name, by one character, by case or by length. The explicit 19 keeps
    // the NUL behind the 18 letters, which a comparison that ends at the first NUL would take for
    // a match.
    const std::vector<std::string> names = {
        "getPlatformVersionX",
        "getPlatformVersion ",
        "getplatformversion",
        "GETPLATFORMVERSION",
        "getPlatformVersio",
        std::string("getPlatformVersion\0", 19),
        "",
        "getBatteryLevel",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TestHost::Replies replies = host->callMethod(name, EncodableValue("arguments"));
        EXPECT_TRUE(replies.emptyAnswer());
    }
    EXPECT_EQ(WinverStandinCallCount(), 0u);
}

TEST_F(KestrelPluginTest, AMessageThatIsNotAMethodCallGetsTheEmptyAnswer) {
    // The second byte is the length of the name, 18, and the last byte is the argument. The
    // variants below add a byte after the complete call, cut the name to 17 letters while the
    // length still says 18, or leave out the argument.
    const Bytes call = {0x07, 18,  'g', 'e', 't', 'P', 'l', 'a', 't', 'f', 'o',
                        'r',  'm', 'V', 'e', 'r', 's', 'i', 'o', 'n', 0x00};
    Bytes trailing = call;
    trailing.push_back(0x00);
    Bytes truncated(call.begin(), call.end() - 2);
    const std::vector<Bytes> messages = {
        {}, trailing, truncated, Bytes(call.begin(), call.end() - 1), {0x00, 0x00}, {0x0f},
    };
    for (const Bytes& message : messages) {
        EXPECT_TRUE(host->send("kestrel", message).emptyAnswer());
    }
    // None of them reached the handler.
    EXPECT_EQ(WinverStandinCallCount(), 0u);
    EXPECT_EQ(host->pendingResponses(), 0u);

    // The intact message must still work after the broken ones, which also shows that they failed
    // for their form and not for a dead channel.
    std::string reply;
    EXPECT_TRUE(TestHost::successString(host->send("kestrel", call), reply));
    EXPECT_EQ(reply, "Windows 10+");
}

TEST_F(KestrelPluginTest, EveryCallIsAnsweredExactlyOnce) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(host->callMethod("getPlatformVersion").onlyOne());
        EXPECT_TRUE(host->callMethod("unknown").onlyOne());
    }
    EXPECT_EQ(host->pendingResponses(), 0u);
}

TEST_F(KestrelPluginTest, DestroyingTheRegistrarTakesThePluginAway) {
    host->destroyRegistrar();
    EXPECT_FALSE(host->channelHasHandler("kestrel"));
    // emptyAnswer() needs exactly one answer, so even without a handler the engine has to reply
    // instead of staying silent.
    EXPECT_TRUE(host->callMethod("getPlatformVersion").emptyAnswer());
    EXPECT_EQ(WinverStandinCallCount(), 0u);
}

TEST_F(KestrelPluginTest, DestroyingTheRegistrarFreesEverythingTheRegistrationMade) {
    // The fixture's host keeps the library, and so its process-wide registrar manager, loaded.
    TestHost other(KESTREL_PLUGIN_FILE, false);
    // Starts after the second host is built, so loading the library and creating the engine and
    // registrar handle stay out of the count.
    allocation_tracker::start();
    ASSERT_TRUE(other.registerPlugin());
    allocation_tracker::stop();
    // At least the plug-in, its registrar object and the channel's handler.
    EXPECT_GE(allocation_tracker::live(), 3u);

    std::string reply;
    EXPECT_TRUE(TestHost::successString(other.callMethod("getPlatformVersion"), reply));

    other.destroyRegistrar();
    // Relies on the tracker still noticing frees after stop(): blocks recorded during registration
    // are released only now.
    EXPECT_EQ(allocation_tracker::live(), 0u);
    // The first host has an engine of its own, so its handler must survive the other registrar's
    // end.
    EXPECT_TRUE(host->channelHasHandler("kestrel"));
}
