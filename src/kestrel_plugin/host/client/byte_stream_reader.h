#pragma once

#include <cstddef>
#include <cstdint>

namespace desktop_host {

// Reads little-endian values from a byte range it does not own. Every read fails, without moving,
// when the range holds too few bytes.
class ByteStreamReader {
public:
    ByteStreamReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - position_; }
    bool atEnd() const { return position_ == size_; }

    bool readByte(uint8_t& out);
    bool readBytes(uint8_t* out, size_t size);
    bool readUint16(uint16_t& out);
    bool readUint32(uint32_t& out);
    bool readInt32(int32_t& out);
    bool readInt64(int64_t& out);
    bool readFloat(float& out);
    bool readDouble(double& out);
    bool readAlignment(size_t alignment);

private:
    bool readLittleEndian(uint64_t& out, size_t bytes);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

} // namespace desktop_host
