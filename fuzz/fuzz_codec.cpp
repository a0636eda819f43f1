// The desktop plug-in's standard codec: one value, a method call or an answer envelope, as the
// host engine hands them over (bytes from another program).
//
// Input: one mode byte (mode % 3: 0 a value, 1 a method call, 2 an envelope), then the bytes.
// What decodes encodes, decodes again and encodes to the same bytes. The heap that decoding takes
// at its peak stays in proportion to the input.
#include "fuzz_input.h"
#include "heap_meter.h"

#include "host/client/standard_codec_serializer.h"
#include "host/client/standard_method_codec.h"

#include <optional>
#include <vector>

using namespace desktop_host;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A value of the codec per input byte, and room for the method call or envelope around it.
std::size_t heapBound(std::size_t size) {
    return sizeof(EncodableValue) * size + 4096;
}

Bytes encodeValue(const EncodableValue& value) {
    Bytes bytes;
    ByteStreamWriter stream(bytes);
    StandardCodecSerializer::getInstance().writeValue(value, stream);
    return bytes;
}

std::optional<EncodableValue> decodeValue(const Bytes& bytes) {
    ByteStreamReader stream(bytes.data(), bytes.size());
    auto value = StandardCodecSerializer::getInstance().readValue(stream);
    if (!stream.atEnd())
        return std::nullopt;
    return value;
}

// Encodes what decoded, and checks that it decodes to what encodes to the same bytes. NaNs and
// non-shortest sizes make comparing the values or the first bytes unsound.
void checkValue(const EncodableValue& value) {
    const Bytes once = encodeValue(value);
    const auto again = decodeValue(once);
    FUZZ_CHECK(again);
    FUZZ_CHECK(encodeValue(*again) == once);
}

void checkMethodCall(const MethodCall& call) {
    const StandardMethodCodec& codec = StandardMethodCodec::getInstance();
    const Bytes once = codec.encodeMethodCall(call);
    const auto again = codec.decodeMethodCall(once.data(), once.size());
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->methodName() == call.methodName());
    FUZZ_CHECK(codec.encodeMethodCall(*again) == once);
}

Bytes encodeEnvelope(const MethodEnvelope& envelope) {
    const StandardMethodCodec& codec = StandardMethodCodec::getInstance();
    return envelope.success
               ? codec.encodeSuccessEnvelope(envelope.result)
               : codec.encodeErrorEnvelope(envelope.errorCode, envelope.errorMessage.value_or(""),
                                           &envelope.errorDetails);
}

void checkEnvelope(const MethodEnvelope& envelope) {
    const Bytes once = encodeEnvelope(envelope);
    const auto again = StandardMethodCodec::getInstance().decodeEnvelope(once.data(), once.size());
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->success == envelope.success);
    FUZZ_CHECK(again->errorCode == envelope.errorCode);
    // An empty message is sent as null.
    FUZZ_CHECK(again->errorMessage.value_or("") == envelope.errorMessage.value_or(""));
    FUZZ_CHECK(encodeEnvelope(*again) == once);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HeapMeter::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const Bytes bytes(data + 1, data + size);
    const StandardMethodCodec& codec = StandardMethodCodec::getInstance();

    HeapMeter::start();
    std::optional<EncodableValue> value;
    std::unique_ptr<MethodCall> call;
    std::optional<MethodEnvelope> envelope;
    if (mode == 0)
        value = decodeValue(bytes);
    else if (mode == 1)
        call = codec.decodeMethodCall(bytes.data(), bytes.size());
    else
        envelope = codec.decodeEnvelope(bytes.data(), bytes.size());
    const std::size_t peak = HeapMeter::stop();
    if (peak > heapBound(bytes.size())) {
        std::fprintf(stderr, "decoding %zu bytes took %zu bytes of heap\n", bytes.size(), peak);
        FUZZ_CHECK(peak <= heapBound(bytes.size()));
    }

    if (value)
        checkValue(*value);
    if (call)
        checkMethodCall(*call);
    if (envelope)
        checkEnvelope(*envelope);
    return 0;
}
