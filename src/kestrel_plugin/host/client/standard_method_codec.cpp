/*
 * Frames method calls and their answers on top of the value serializer. A call is its name and
 * then its arguments; an answer is a kind byte followed by either one value or a code, a message
 * and details. The decoders give an empty result for malformed input and accept a message only
 * when it is used up to its last byte.
 */
#include "host/client/standard_method_codec.h"

#include "host/client/standard_codec_serializer.h"

namespace desktop_host {

namespace {

// Written as plain bytes ahead of the first value; they are not the serializer's type bytes,
// though the numbers overlap.
constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

} // namespace

const StandardMethodCodec& StandardMethodCodec::getInstance() {
    static const StandardMethodCodec instance;
    return instance;
}

std::vector<uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
    std::vector<uint8_t> bytes;
    ByteStreamWriter stream(bytes);
    const StandardCodecSerializer& serializer = StandardCodecSerializer::getInstance();
    serializer.writeValue(EncodableValue(call.methodName()), stream);
    // Null arguments still take their one type byte, because the decoder requires a second value.
    serializer.writeValue(call.arguments(), stream);
    return bytes;
}

std::unique_ptr<MethodCall> StandardMethodCodec::decodeMethodCall(const uint8_t* data,
                                                                  size_t size) const {
    // A null pointer with size 0 passes here and fails at the first readValue, which finds no
    // bytes.
    if (data == nullptr && size != 0) {
        return nullptr;
    }
    ByteStreamReader stream(data, size);
    const StandardCodecSerializer& serializer = StandardCodecSerializer::getInstance();
    std::optional<EncodableValue> name = serializer.readValue(stream);
    if (!name || !std::holds_alternative<std::string>(*name)) {
        return nullptr;
    }
    std::optional<EncodableValue> arguments = serializer.readValue(stream);
    if (!arguments || !stream.atEnd()) {
        return nullptr;
    }
    return std::make_unique<MethodCall>(std::get<std::string>(std::move(*name)),
                                        std::move(*arguments));
}

std::vector<uint8_t>
StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) const {
    std::vector<uint8_t> bytes;
    ByteStreamWriter stream(bytes);
    // This byte counts towards alignment: a double result has its type byte at offset 1, then six
    // zeros, and its data from offset 8.
    stream.writeByte(kSuccessEnvelope);
    StandardCodecSerializer::getInstance().writeValue(result, stream);
    return bytes;
}

std::vector<uint8_t> StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                              const std::string& message,
                                                              const EncodableValue* details) const {
    std::vector<uint8_t> bytes;
    ByteStreamWriter stream(bytes);
    const StandardCodecSerializer& serializer = StandardCodecSerializer::getInstance();
    stream.writeByte(kErrorEnvelope);
    serializer.writeValue(EncodableValue(code), stream);
    // An empty message is sent as null, so it decodes to an unset errorMessage, not to an empty
    // string.
    serializer.writeValue(message.empty() ? EncodableValue() : EncodableValue(message), stream);
    serializer.writeValue(details != nullptr ? *details : EncodableValue(), stream);
    return bytes;
}

std::optional<MethodEnvelope> StandardMethodCodec::decodeEnvelope(const uint8_t* data,
                                                                  size_t size) const {
    // The empty answer that notImplemented sends ends here too, so a caller cannot tell it from a
    // malformed one by the return value.
    if (data == nullptr || size == 0) {
        return std::nullopt;
    }
    ByteStreamReader stream(data, size);
    const StandardCodecSerializer& serializer = StandardCodecSerializer::getInstance();
    uint8_t kind = 0;
    // Cannot fail, since size is at least 1.
    stream.readByte(kind);
    MethodEnvelope envelope;
    if (kind == kSuccessEnvelope) {
        std::optional<EncodableValue> result = serializer.readValue(stream);
        if (!result || !stream.atEnd()) {
            return std::nullopt;
        }
        envelope.success = true;
        envelope.result = std::move(*result);
        return envelope;
    }
    if (kind != kErrorEnvelope) {
        return std::nullopt;
    }
    std::optional<EncodableValue> code = serializer.readValue(stream);
    std::optional<EncodableValue> message =
        code ? serializer.readValue(stream) : std::optional<EncodableValue>();
    std::optional<EncodableValue> details =
        message ? serializer.readValue(stream) : std::optional<EncodableValue>();
    // Each part is read only if the one before it was, so a present details means that code and
    // message can be dereferenced as well.
    if (!details || !std::holds_alternative<std::string>(*code) ||
        !(message->isNull() || std::holds_alternative<std::string>(*message))) {
        return std::nullopt;
    }
    // Some senders add a stack trace (a string or null) after the details.
    if (!stream.atEnd()) {
        // The trace is checked for its form and then dropped; the envelope has no field for it.
        std::optional<EncodableValue> trace = serializer.readValue(stream);
        if (!trace || !stream.atEnd() ||
            !(trace->isNull() || std::holds_alternative<std::string>(*trace))) {
            return std::nullopt;
        }
    }
    envelope.errorCode = std::get<std::string>(*code);
    if (!message->isNull()) {
        envelope.errorMessage = std::get<std::string>(*message);
    }
    envelope.errorDetails = std::move(*details);
    return envelope;
}

} // namespace desktop_host
