#pragma once

#include "host/client/byte_stream_reader.h"
#include "host/client/byte_stream_writer.h"
#include "host/client/encodable_value.h"

#include <cstddef>
#include <optional>

namespace desktop_host {

// The standard codec's binary form of one value: a type byte, then the value; sizes below 254 in
// one byte, else 254 and 16 bits or 255 and 32 bits; numbers little-endian; strings UTF-8.
class StandardCodecSerializer {
public:
    static const StandardCodecSerializer& getInstance();

    StandardCodecSerializer(const StandardCodecSerializer&) = delete;
    StandardCodecSerializer& operator=(const StandardCodecSerializer&) = delete;

    // Throws std::length_error for a string, list or map of more than 2^32 - 1 elements.
    void writeValue(const EncodableValue& value, ByteStreamWriter& stream) const;
    // Empty when the bytes are not one well-formed value. Sizes are checked against the bytes
    // left before anything is allocated, so the heap a value takes stays proportional to its
    // bytes; only running out of memory throws (std::bad_alloc).
    std::optional<EncodableValue> readValue(ByteStreamReader& stream) const;

private:
    StandardCodecSerializer() = default;

    std::optional<EncodableValue> readValueAt(ByteStreamReader& stream, int depth,
                                              size_t after) const;
    static void writeSize(size_t size, ByteStreamWriter& stream);
    static bool readSize(ByteStreamReader& stream, size_t& size);
};

} // namespace desktop_host
