#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop_host {

// Appends little-endian values to a buffer; alignment is counted from the buffer's start.
class ByteStreamWriter {
public:
    explicit ByteStreamWriter(std::vector<uint8_t>& buffer) : buffer_(buffer) {}

    void writeByte(uint8_t byte) { buffer_.push_back(byte); }
    void writeBytes(const uint8_t* data, size_t size);
    void writeUint16(uint16_t value);
    void writeUint32(uint32_t value);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeAlignment(size_t alignment);

private:
    void writeLittleEndian(uint64_t value, size_t bytes);

    std::vector<uint8_t>& buffer_;
};

} // namespace desktop_host
