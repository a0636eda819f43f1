/*
 * Checks the client layer, from method channels down to the engine's C interface, by delivering
 * encoded messages to a real engine and comparing the bytes that come back. The fixture makes an
 * engine and a registrar for each test, registers a handler on the channel "test", and turns a
 * method name and arguments into a delivered message. An answer is a success envelope, an error
 * envelope or empty bytes, and the empty one stands for calls that were not implemented, not
 * decodable or left unanswered. The engine's count of pending responses shows whether a call is
 * still open.
 */
#include "host/client/method_channel.h"
#include "host/client/plugin_registrar_manager.h"
#include "host/client/standard_method_codec.h"
#include "host/engine/desktop_host_engine_api.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace desktop_host;

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps one entry per answer, so that no answer at all (no entry) differs from an empty answer
// (one entry of size 0).
struct Replies {
    std::vector<Bytes> answers;
};

// Has the signature of the engine's reply callback; userData is the Replies that was handed over
// with it. The bytes are copied, so the entry does not depend on the sender's buffer.
void collect(const uint8_t* data, size_t size, void* userData) {
    static_cast<Replies*>(userData)->answers.emplace_back(data, data + size);
}

const StandardMethodCodec& codec() {
    return StandardMethodCodec::getInstance();
}

// Reports its own deletion through a flag, which must outlive the plug-in.
class TrackedPlugin : public Plugin {
public:
    explicit TrackedPlugin(bool* deleted) : deleted_(deleted) {}
    ~TrackedPlugin() override { *deleted_ = true; }

private:
    bool* deleted_;
};

class ClientLayer : public ::testing::Test {
protected:
    void SetUp() override {
        engine = DesktopHostEngineCreate();
        handle = DesktopHostEngineCreateRegistrar(engine);
        registrar = PluginRegistrarManager::getInstance().getRegistrar(handle);
        ASSERT_NE(registrar, nullptr);
    }
    void TearDown() override { DesktopHostEngineDestroy(engine); }

    // Sets a handler and releases the channel object at once, as plug-ins do.
    void setHandler(MethodCallHandler handler) {
        // The channel dies at the end of this function, so the tests that use it also show that a
        // handler keeps working without its channel object.
        MethodChannel channel(registrar->messenger(), "test", &codec());
        channel.setMethodCallHandler(std::move(handler));
    }

    // The returned Replies holds what was answered during delivery. A handler that answers later
    // would write to a local that is gone, so such a test must pass a Replies of its own to the
    // engine.
    Replies deliver(const Bytes& message, const char* channel = "test") {
        Replies replies;
        DesktopHostEngineDeliverMessage(engine, channel, message.data(), message.size(), &collect,
                                        &replies);
        return replies;
    }

    Replies call(const std::string& method, const EncodableValue& arguments = {}) {
        return deliver(codec().encodeMethodCall(MethodCall(method, arguments)));
    }

    DesktopHostEngineRef engine = nullptr;
    DesktopHostPluginRegistrarRef handle = nullptr;
    PluginRegistrar* registrar = nullptr;
};

} // namespace

TEST_F(ClientLayer, DispatchesDecodedCallsAndSendsEachKindOfAnswer) {
    // error() takes the details by pointer, so the value lives outside the handler and serves for
    // the expected envelope too.
    const EncodableValue details("details");
    std::vector<std::string> seen;
    setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        seen.push_back(call.methodName());
        if (call.methodName() == "echo") {
            result->success(call.arguments());
        } else if (call.methodName() == "fail") {
            result->error("E1", "went wrong", &details);
        } else {
            result->notImplemented();
        }
    });

    const EncodableValue arguments(EncodableList{EncodableValue("a"), EncodableValue(int32_t{2})});
    Replies echo = call("echo", arguments);
    ASSERT_EQ(echo.answers.size(), 1u);
    // The handler returns the arguments it was given, so equal bytes show that they came through
    // decoding and encoding unchanged.
    EXPECT_EQ(echo.answers[0], codec().encodeSuccessEnvelope(arguments));

    Replies fail = call("fail");
    ASSERT_EQ(fail.answers.size(), 1u);
    EXPECT_EQ(fail.answers[0], codec().encodeErrorEnvelope("E1", "went wrong", &details));

    Replies other = call("other");
    ASSERT_EQ(other.answers.size(), 1u);
    EXPECT_TRUE(other.answers[0].empty());

    EXPECT_EQ(seen, (std::vector<std::string>{"echo", "fail", "other"}));
    EXPECT_EQ(DesktopHostEnginePendingResponses(engine), 0u);
}

TEST_F(ClientLayer, AResultAnswersOnlyOnce) {
    std::vector<bool> accepted;
    setHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        // The return value tells whether the answer was taken: true for the first, false for every
        // later one, of whatever kind.
        accepted.push_back(result->success(EncodableValue("first")));
        accepted.push_back(result->success(EncodableValue("second")));
        accepted.push_back(result->error("E"));
        accepted.push_back(result->notImplemented());
    });
    Replies replies = call("m");
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_EQ(replies.answers[0], codec().encodeSuccessEnvelope(EncodableValue("first")));
    EXPECT_EQ(accepted, (std::vector<bool>{true, false, false, false}));
}

TEST_F(ClientLayer, AResultDroppedUnansweredSendsTheEmptyAnswer) {
    // The handler lets the result go out of scope unused, and its destruction must send the empty
    // answer, or the call would stay pending.
    setHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
    Replies replies = call("m");
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_TRUE(replies.answers[0].empty());
    EXPECT_EQ(DesktopHostEnginePendingResponses(engine), 0u);
}

TEST_F(ClientLayer, AResultMayAnswerAfterTheHandlerReturns) {
    std::unique_ptr<MethodResult> kept;
    setHandler(
        [&](const MethodCall&, std::unique_ptr<MethodResult> result) { kept = std::move(result); });
    // Kept in the test instead of using deliver(), because the answer is written here after the
    // delivery has returned.
    Replies replies;
    const Bytes message = codec().encodeMethodCall(MethodCall("m", EncodableValue()));
    DesktopHostEngineDeliverMessage(engine, "test", message.data(), message.size(), &collect,
                                    &replies);
    EXPECT_TRUE(replies.answers.empty());
    EXPECT_EQ(DesktopHostEnginePendingResponses(engine), 1u);

    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->success(EncodableValue(true)));
    // Destroying a result that has already answered must not add the empty answer, so the count
    // below stays at one.
    kept.reset();
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_EQ(replies.answers[0], codec().encodeSuccessEnvelope(EncodableValue(true)));
    EXPECT_EQ(DesktopHostEnginePendingResponses(engine), 0u);
}

TEST_F(ClientLayer, AMessageThatIsNotAMethodCallNeverReachesTheHandler) {
    int handled = 0;
    setHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        ++handled;
        result->success();
    });
    // In order: no bytes at all, a null where the name belongs, the name "m" without arguments,
    // and an unknown type byte.
    for (const Bytes& message : std::vector<Bytes>{{}, {0x00}, {0x07, 0x01, 'm'}, {0x0f, 0x00}}) {
        Replies replies = deliver(message);
        ASSERT_EQ(replies.answers.size(), 1u);
        EXPECT_TRUE(replies.answers[0].empty());
    }
    EXPECT_EQ(handled, 0);
}

TEST_F(ClientLayer, NothingThrownLeavesTheEngineCallbackAndTheCallIsStillAnswered) {
    // Thrown before answering, after answering, and while encoding an answer too large to encode.
    setHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // Answers first and then falls through to the throw at the end, so the answer already sent
        // has to stand.
        if (call.methodName() == "after") {
            result->success(EncodableValue(true));
        }
        if (call.methodName() == "keep") {
            // Held past the throw, then dropped with the exception.
            auto held = std::move(result);
            throw std::runtime_error("kept");
        }
        throw std::bad_alloc();
    });
    for (const char* method : {"before", "keep"}) {
        // With these two methods nothing was answered before the throw, whether the result was
        // still the handler's parameter or had been moved away. Its destruction during the
        // unwinding gives the empty answer.
        Replies replies;
        EXPECT_NO_THROW(replies = call(method)) << method;
        ASSERT_EQ(replies.answers.size(), 1u) << method;
        EXPECT_TRUE(replies.answers[0].empty()) << method;
    }
    Replies replies = call("after");
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_EQ(replies.answers[0], codec().encodeSuccessEnvelope(EncodableValue(true)));
    EXPECT_EQ(DesktopHostEnginePendingResponses(engine), 0u);
}

TEST_F(ClientLayer, AMegabyteOfNestedListsGetsTheEmptyAnswer) {
    bool handled = false;
    setHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        handled = true;
        result->success();
    });
    // A name, then lists that each claim every byte after them.
    Bytes message = {0x07, 0x01, 'm'};
    constexpr size_t kSize = 1 << 20;
    // Each pass adds six bytes: the list type, the marker 0xff and a 32-bit count, lowest byte
    // first. From 3 bytes the loop stops at 1503, after 250 lists.
    while (message.size() < 250 * 6) {
        // The bytes that remain after this list's own header; for the first list 1048576 - 3 - 6 =
        // 1048567.
        const size_t count = kSize - message.size() - 6;
        message.insert(message.end(), {0x0c, 0xff, uint8_t(count), uint8_t(count >> 8),
                                       uint8_t(count >> 16), uint8_t(count >> 24)});
    }
    // The zeros are nulls and just fill the innermost list. The lists around it then find no bytes
    // left for the rest of their items, so the message is malformed and the handler must not run.
    message.resize(kSize, 0x00);
    Replies replies = deliver(message);
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_TRUE(replies.answers[0].empty());
    EXPECT_FALSE(handled);
}

TEST_F(ClientLayer, OneRegistrarObjectPerHostRegistrar) {
    auto& manager = PluginRegistrarManager::getInstance();
    // The manager maps a handle to one object: the same handle gives the same object, another
    // handle another one, and null gives null.
    EXPECT_EQ(manager.getRegistrar(handle), registrar);
    DesktopHostPluginRegistrarRef second = DesktopHostEngineCreateRegistrar(engine);
    PluginRegistrar* other = manager.getRegistrar(second);
    EXPECT_NE(other, registrar);
    EXPECT_EQ(manager.getRegistrar(second), other);
    EXPECT_EQ(manager.getRegistrar(nullptr), nullptr);
}

TEST_F(ClientLayer, DestroyingTheRegistrarDeletesItsPluginsAndTakesTheirHandlersOff) {
    bool deleted = false;
    auto plugin = std::make_unique<TrackedPlugin>(&deleted);
    // The handler keeps a plain pointer to the plug-in, as plug-ins do with themselves, so it must
    // be off the channel by the time the plug-in is deleted.
    TrackedPlugin* plain = plugin.get();
    int handled = 0;
    setHandler([plain, &handled](const MethodCall&, std::unique_ptr<MethodResult> result) {
        ASSERT_NE(plain, nullptr);
        ++handled;
        result->success();
    });
    registrar->addPlugin(std::move(plugin));
    ASSERT_EQ(call("m").answers.size(), 1u);
    EXPECT_TRUE(DesktopHostEngineHasChannelCallback(engine, "test"));

    // From here on handle and registrar must not be used; what follows goes through the engine or
    // a new registrar.
    DesktopHostEngineDestroyRegistrar(engine, handle);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(DesktopHostEngineHasChannelCallback(engine, "test"));
    Replies after = call("m");
    ASSERT_EQ(after.answers.size(), 1u);
    EXPECT_TRUE(after.answers[0].empty());
    // Still 1: the second call was answered without the handler.
    EXPECT_EQ(handled, 1);

    // A later registrar, even one at the same address, gets a fresh object.
    DesktopHostPluginRegistrarRef next = DesktopHostEngineCreateRegistrar(engine);
    PluginRegistrar* fresh = PluginRegistrarManager::getInstance().getRegistrar(next);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->registrar(), next);
}

TEST_F(ClientLayer, AnEmptyHandlerRemovesTheChannel) {
    setHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(); });
    EXPECT_TRUE(DesktopHostEngineHasChannelCallback(engine, "test"));
    // nullptr makes an empty handler, which takes the registration off the channel instead of
    // storing something that cannot be called.
    setHandler(nullptr);
    EXPECT_FALSE(DesktopHostEngineHasChannelCallback(engine, "test"));
}

TEST_F(ClientLayer, InvokeMethodSendsTheEncodedCall) {
    MethodChannel channel(registrar->messenger(), "test", &codec());
    // No outgoing handler is set yet, so there is nobody to send to and the call reports false.
    EXPECT_FALSE(channel.invokeMethod("m", EncodableValue()));

    struct Sent {
        std::string channel;
        Bytes data;
    } sent;
    // A lambda without captures converts to the C function pointer the engine takes, so the target
    // comes through userData. Name and bytes are copied into it during the call.
    DesktopHostEngineSetOutgoingHandler(
        engine,
        [](const char* name, const uint8_t* data, size_t size, void* userData) {
            auto* out = static_cast<Sent*>(userData);
            out->channel = name;
            out->data.assign(data, data + size);
        },
        &sent);
    EXPECT_TRUE(channel.invokeMethod("ping", EncodableValue("x")));
    EXPECT_EQ(sent.channel, "test");
    EXPECT_EQ(sent.data, codec().encodeMethodCall(MethodCall("ping", EncodableValue("x"))));
}

TEST(EngineCInterface, AResponseHandleAnswersOnce) {
    DesktopHostEngineRef engine = DesktopHostEngineCreate();
    DesktopHostMessengerRef messenger = DesktopHostEngineGetMessenger(engine);
    // Both flags start as the opposite of what is expected, so the test also fails if the callback
    // never runs.
    struct Outcome {
        bool first = false;
        bool second = true;
    } outcome;
    DesktopHostMessengerSetCallback(
        messenger, "raw",
        [](DesktopHostMessengerRef m, const DesktopHostMessage* message, void* userData) {
            auto* out = static_cast<Outcome*>(userData);
            const uint8_t byte = 0x2a;
            // The same handle is used twice; the second response must be refused and must not
            // reach the caller.
            out->first = DesktopHostMessengerSendResponse(m, message->response_handle, &byte, 1);
            out->second = DesktopHostMessengerSendResponse(m, message->response_handle, &byte, 1);
        },
        &outcome);

    Replies replies;
    const uint8_t message = 0;
    DesktopHostEngineDeliverMessage(engine, "raw", &message, 1, &collect, &replies);
    EXPECT_TRUE(outcome.first);
    EXPECT_FALSE(outcome.second);
    EXPECT_EQ(replies.answers, (std::vector<Bytes>{{0x2a}}));

    Replies unknown;
    // Nobody listens on this channel, yet the sender gets one empty answer and is not left
    // waiting.
    DesktopHostEngineDeliverMessage(engine, "nobody", &message, 1, &collect, &unknown);
    EXPECT_EQ(unknown.answers, (std::vector<Bytes>{{}}));
    DesktopHostEngineDestroy(engine);
}
