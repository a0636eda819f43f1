/*
 * Pins the standard codec's binary form byte by byte and checks that malformed, truncated or too
 * deeply nested input is refused. Single values go through the serializer with encode() and
 * decodeAll(), while calls and envelopes go through the method codec. The expected bytes are
 * written out by hand, so a change made to writer and reader alike still shows. Large nested
 * messages are decoded under a heap meter, which bounds the memory that a message can make the
 * reader take.
 */
#include "heap_meter.h"
#include "host/client/method_call.h"
#include "host/client/standard_codec_serializer.h"
#include "host/client/standard_method_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop_host;

namespace {

using Bytes = std::vector<uint8_t>;

// The stream appends to a vector that starts empty, so alignment padding is counted from the first
// byte of this value.
Bytes encode(const EncodableValue& value) {
    Bytes bytes;
    ByteStreamWriter stream(bytes);
    StandardCodecSerializer::getInstance().writeValue(value, stream);
    return bytes;
}

// Gives nothing in two cases: the value cannot be read, or bytes are left after it. {0x00, 0x00}
// is a null and a spare byte, so it fails here.
std::optional<EncodableValue> decodeAll(const Bytes& bytes) {
    ByteStreamReader stream(bytes.data(), bytes.size());
    auto value = StandardCodecSerializer::getInstance().readValue(stream);
    if (!stream.atEnd()) {
        return std::nullopt;
    }
    return value;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

const StandardMethodCodec& codec() {
    return StandardMethodCodec::getInstance();
}

// One value and its exact encoding, checked in both directions.
struct KnownBytes {
    const char* name;
    EncodableValue value;
    Bytes bytes;
};

} // namespace

TEST(StandardCodec, KnownBytes) {
    // The lengths sit at the edges of the three size forms. Up to 253 the size is one byte; 254 to
    // 65535 take 0xfe and two bytes; from 65536 on it is 0xff and four bytes. The lowest byte
    // comes first, so 65536 is 00 00 01 00.
    const std::string s253(253, 'a');
    const std::string s254(254, 'b');
    const std::string s65535(65535, 'c');
    const std::string s65536(65536, 'd');
    const std::vector<KnownBytes> cases = {
        {"null", EncodableValue(), {0x00}},
        {"true", EncodableValue(true), {0x01}},
        {"false", EncodableValue(false), {0x02}},
        {"int32", EncodableValue(int32_t{-2}), {0x03, 0xfe, 0xff, 0xff, 0xff}},
        {"int64",
         EncodableValue(int64_t{0x0102030405060708}),
         {0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        // The double is aligned to 8 bytes from the start of the message.
        {"float64",
         EncodableValue(1.0),
         {0x06, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f}},
        {"empty string", EncodableValue(""), {0x07, 0x00}},
        {"string", EncodableValue("Windows "), concat({{0x07, 0x08}, text("Windows ")})},
        {"utf-8 string", EncodableValue("\xe4\xbd\xa0"), {0x07, 0x03, 0xe4, 0xbd, 0xa0}},
        {"size 253 in one byte", EncodableValue(s253), concat({{0x07, 0xfd}, text(s253)})},
        {"size 254 in three bytes", EncodableValue(s254),
         concat({{0x07, 0xfe, 0xfe, 0x00}, text(s254)})},
        {"size 65535 in three bytes", EncodableValue(s65535),
         concat({{0x07, 0xfe, 0xff, 0xff}, text(s65535)})},
        {"size 65536 in five bytes", EncodableValue(s65536),
         concat({{0x07, 0xff, 0x00, 0x00, 0x01, 0x00}, text(s65536)})},
        {"uint8 list", EncodableValue(std::vector<uint8_t>{1, 2}), {0x08, 0x02, 0x01, 0x02}},
        {"int32 list",
         EncodableValue(std::vector<int32_t>{1}),
         {0x09, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"list",
         EncodableValue(EncodableList{EncodableValue(), EncodableValue("a")}),
         {0x0c, 0x02, 0x00, 0x07, 0x01, 'a'}},
        {"map",
         EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue(true)}}),
         {0x0d, 0x01, 0x07, 0x01, 'k', 0x01}},
    };
    for (const KnownBytes& c : cases) {
        EXPECT_EQ(encode(c.value), c.bytes) << c.name;
        // Decodes the bytes of the table, not the writer's output, so reader and writer are each
        // held to the format on their own.
        auto decoded = decodeAll(c.bytes);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, c.value) << c.name;
    }
}

TEST(StandardCodec, RoundTripsEveryKindNested) {
    // The lists of doubles and floats have elements that need alignment, at offsets set by
    // whatever was written before them.
    EncodableMap inner{{EncodableValue(int32_t{7}), EncodableValue(std::vector<double>{0.5, -2})},
                       {EncodableValue("f"), EncodableValue(std::vector<float>{1.5f})}};
    EncodableList list{EncodableValue(),
                       EncodableValue(false),
                       EncodableValue(int64_t{-1} << 40),
                       EncodableValue(3.25),
                       EncodableValue("\xc3\xa9t\xc3\xa9"),
                       EncodableValue(std::vector<int64_t>{1, -1}),
                       EncodableValue(std::vector<int32_t>{}),
                       EncodableValue(inner),
                       EncodableValue(EncodableList{EncodableValue(EncodableList{})})};
    // After a leading byte, so that every aligned element needs padding.
    for (const EncodableValue& value :
         {EncodableValue(list), EncodableValue(EncodableList{EncodableValue(true), list[3]})}) {
        // In the second value list[3] is 3.25. Its type byte is at offset 3, after the list header
        // and the bool, so four padding bytes must bring the double to offset 8.
        auto decoded = decodeAll(encode(value));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, value);
    }
}

TEST(StandardCodec, RejectsMalformedValues) {
    // The inputs end too early, claim more than they hold or use a type that is refused. The long
    // list claims 2147483647 items with one byte behind it. The int64 list claims two items, but
    // after six padding bytes only one is there.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"nothing", {}},
        {"unknown type", {0x0f}},
        {"large integer type", {0x05, 0x01, '1'}},
        {"truncated int32", {0x03, 0x01, 0x02}},
        {"truncated float64 padding", {0x06, 0x00, 0x00}},
        {"string longer than the data", {0x07, 0x05, 'a', 'b'}},
        {"truncated 16-bit size", {0x07, 0xfe, 0x01}},
        {"huge 32-bit size", {0x07, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"list with more items than bytes", {0x0c, 0xff, 0xff, 0xff, 0xff, 0x7f, 0x00}},
        {"int64 list longer than the data", {0x0a, 0x02, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"map missing its value", {0x0d, 0x01, 0x07, 0x01, 'k'}},
    };
    for (const auto& [name, bytes] : cases) {
        // Reads without decodeAll, which also fails on spare bytes: here the reader itself has to
        // refuse the value.
        ByteStreamReader stream(bytes.data(), bytes.size());
        EXPECT_FALSE(StandardCodecSerializer::getInstance().readValue(stream).has_value()) << name;
    }
}

TEST(StandardCodec, RefusesNestingDeepEnoughToExhaustTheStack) {
    Bytes bytes;
    // Each pass opens a list of one item, and the null after the loop closes the innermost one.
    // The message is well-formed, so only a limit on depth can refuse it, before the recursion
    // uses up the stack.
    for (int i = 0; i < 100000; ++i) {
        bytes.push_back(0x0c);
        bytes.push_back(0x01);
    }
    bytes.push_back(0x00);
    EXPECT_FALSE(decodeAll(bytes).has_value());

    // The same shape with two levels must still be read, so the refusal above is about depth and
    // not about nested lists as such.
    Bytes shallow = {0x0c, 0x01, 0x0c, 0x01, 0x00};
    EXPECT_TRUE(decodeAll(shallow).has_value());
}

// Messages of about a megabyte whose lists and maps nest as deep as the codec allows. Each level
// declares as many entries as the bytes left could hold, the rest is nulls: the way a hostile
// message makes every level reserve room for the whole message at once.
// Messages of about a megabyte whose lists or maps nest as deep as the codec allows, the rest
// nulls. A hostile one declares at each level as many entries as the bytes left could hold, so
// that every level would reserve room for the whole message at once.
Bytes deepMessage(uint8_t container, size_t size, bool wellFormed) {
    constexpr int kLevels = 250;
    const bool map = container == 0x0d;
    // Entries of a well-formed level: the next level and its share of nulls.
    const size_t perLevel = (size / kLevels) / (map ? 2 : 1);
    Bytes bytes;
    auto putSize = [&bytes](size_t count) {
        // The shortest form, as the encoder writes it.
        if (count <= 0xffff) {
            bytes.insert(bytes.end(), {0xfe, uint8_t(count), uint8_t(count >> 8)});
        } else {
            bytes.insert(bytes.end(), {0xff, uint8_t(count), uint8_t(count >> 8),
                                       uint8_t(count >> 16), uint8_t(count >> 24)});
        }
    };
    for (int level = 0; level < kLevels; ++level) {
        bytes.push_back(container);
        // The container byte is already in, and 5 is the length of the size field about to be
        // written. The first hostile list thus claims 1048576 - 1 - 5 = 1048570 items, the first
        // hostile map half of that.
        putSize(wellFormed ? perLevel : (size - bytes.size() - 5) / (map ? 2 : 1));
        if (map) {
            bytes.push_back(0x00); // the key of the next level
        }
    }
    // Stands where a further level would, as the first item of the innermost list or the first
    // value of the innermost map.
    bytes.push_back(0x00);
    if (wellFormed) {
        // Every level already has its first entry and still needs perLevel - 1 more. They are all
        // nulls, so one run of zeros completes the levels from the inside out.
        bytes.insert(bytes.end(), kLevels * (perLevel - 1) * (map ? 2 : 1), 0x00);
    } else {
        // The zeros are enough for the innermost level only; the levels around it run out of
        // bytes, so the message has to be refused.
        bytes.resize(size, 0x00);
    }
    return bytes;
}

TEST(StandardCodec, DeeplyNestedMegabyteMessagesTakeHeapInProportion) {
    constexpr size_t kSize = 1 << 20;
    struct Case {
        const char* name;
        uint8_t container;
        bool wellFormed;
    };
    for (const Case& c :
         {Case{"hostile lists", 0x0c, false}, Case{"hostile maps", 0x0d, false},
          Case{"well-formed lists", 0x0c, true}, Case{"well-formed maps", 0x0d, true}}) {
        const Bytes bytes = deepMessage(c.container, kSize, c.wellFormed);
        // Makes sure that the message really is about a megabyte. The well-formed ones come to
        // 1049251 bytes, slightly over kSize.
        ASSERT_GT(bytes.size(), kSize * 9 / 10) << c.name;
        // The message is built before the meter starts and the peak is read right after decoding,
        // so neither the input nor the encoding below counts.
        heap_meter::start();
        const std::optional<EncodableValue> value = decodeAll(bytes);
        const size_t peak = heap_meter::peak();
        ASSERT_EQ(value.has_value(), c.wellFormed) << c.name;
        if (c.wellFormed) {
            // Holds only because deepMessage writes its sizes in the form the encoder chooses.
            EXPECT_EQ(encode(*value), bytes) << c.name;
        }
        // A value of the codec per byte at most: an element takes at least a byte, a map entry
        // (two values) at least two.
        EXPECT_LE(peak, sizeof(EncodableValue) * bytes.size() + 65536)
            << c.name << ": " << peak << " bytes of heap for " << bytes.size();
    }
}

TEST(StandardMethodCodec, MethodCallBytes) {
    // A call is the name as a string followed directly by the arguments, here a null; 18 is the
    // length of the name.
    const Bytes expected = concat({{0x07, 18}, text("getPlatformVersion"), {0x00}});
    EXPECT_EQ(codec().encodeMethodCall(MethodCall("getPlatformVersion", EncodableValue())),
              expected);

    auto call = codec().decodeMethodCall(expected.data(), expected.size());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->methodName(), "getPlatformVersion");
    EXPECT_TRUE(call->arguments().isNull());

    // The arguments are a list of one int32, stored lowest byte first.
    const Bytes withArguments = concat({{0x07, 0x01}, text("m"), {0x0c, 0x01, 0x03, 5, 0, 0, 0}});
    call = codec().decodeMethodCall(withArguments.data(), withArguments.size());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments(), EncodableValue(EncodableList{EncodableValue(int32_t{5})}));
}

TEST(StandardMethodCodec, RejectsWhatIsNotAMethodCall) {
    // A call needs a string for its name, one readable value for its arguments, and nothing after
    // that. The truncated name claims five bytes and has two.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"name is null", {0x00, 0x00}},
        {"name is an integer", {0x03, 1, 0, 0, 0, 0x00}},
        {"name without arguments", concat({{0x07, 0x01}, text("m")})},
        {"trailing byte", concat({{0x07, 0x01}, text("m"), {0x00, 0x00}})},
        {"truncated name", {0x07, 0x05, 'g', 'e'}},
        {"bad arguments", concat({{0x07, 0x01}, text("m"), {0x0f}})},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(codec().decodeMethodCall(bytes.data(), bytes.size()), nullptr) << name;
    }
}

TEST(StandardMethodCodec, EnvelopeBytes) {
    EXPECT_EQ(codec().encodeSuccessEnvelope(EncodableValue("Windows 7")),
              concat({{0x00, 0x07, 0x09}, text("Windows 7")}));
    // The first zero marks success and the second is the null result, so a null result still
    // differs from the empty answer.
    EXPECT_EQ(codec().encodeSuccessEnvelope(EncodableValue()), (Bytes{0x00, 0x00}));

    const EncodableValue details(int32_t{3});
    // An error envelope starts with 1, followed by code, message and details, each as a value of
    // the codec.
    EXPECT_EQ(
        codec().encodeErrorEnvelope("bad", "why", &details),
        concat({{0x01, 0x07, 0x03}, text("bad"), {0x07, 0x03}, text("why"), {0x03, 3, 0, 0, 0}}));
    // No message and no details are sent as nulls.
    EXPECT_EQ(codec().encodeErrorEnvelope("bad", "", nullptr),
              concat({{0x01, 0x07, 0x03}, text("bad"), {0x00, 0x00}}));
}

TEST(StandardMethodCodec, EnvelopesDecode) {
    Bytes success = codec().encodeSuccessEnvelope(EncodableValue("Windows 10+"));
    auto envelope = codec().decodeEnvelope(success.data(), success.size());
    ASSERT_TRUE(envelope);
    EXPECT_TRUE(envelope->success);
    EXPECT_EQ(envelope->result, EncodableValue("Windows 10+"));

    const EncodableValue details("d");
    Bytes error = codec().encodeErrorEnvelope("code", "message", &details);
    envelope = codec().decodeEnvelope(error.data(), error.size());
    ASSERT_TRUE(envelope);
    EXPECT_FALSE(envelope->success);
    EXPECT_EQ(envelope->errorCode, "code");
    EXPECT_EQ(envelope->errorMessage, std::optional<std::string>("message"));
    EXPECT_EQ(envelope->errorDetails, details);

    // An error may carry a fourth value after the details, here the string "t", and must still
    // decode.
    Bytes withTrace = concat({error, {0x07, 0x01, 't'}});
    EXPECT_TRUE(codec().decodeEnvelope(withTrace.data(), withTrace.size()));

    // In order: nothing, an unknown first byte, success without a result, success with a spare
    // byte, an error whose code is null, and an error whose message is an integer.
    const std::vector<Bytes> malformed = {
        {},
        {0x02, 0x00},
        {0x00},
        {0x00, 0x00, 0x00},
        {0x01, 0x00, 0x00, 0x00},
        concat({{0x01, 0x07, 0x01}, text("c"), {0x03, 1, 0, 0, 0, 0x00}}),
    };
    for (const Bytes& bytes : malformed) {
        EXPECT_FALSE(codec().decodeEnvelope(bytes.data(), bytes.size()));
    }
}
