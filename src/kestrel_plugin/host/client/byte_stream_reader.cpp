/*
 * Reads numbers and raw bytes one after another from a buffer, moving `position_` forward. Each
 * read checks `remaining()` first, so a failed read returns false and leaves both the position and
 * the output untouched. The multi-byte numbers go through `readLittleEndian`, whatever the byte
 * order of the machine.
 */
#include "host/client/byte_stream_reader.h"

#include <cstring>

namespace desktop_host {

bool ByteStreamReader::readByte(uint8_t& out) {
    if (remaining() < 1) {
        return false;
    }
    out = data_[position_++];
    return true;
}

bool ByteStreamReader::readBytes(uint8_t* out, size_t size) {
    if (remaining() < size) {
        return false;
    }
    // memcpy must not be given null pointers, even for zero bytes.
    if (size != 0) {
        std::memcpy(out, data_ + position_, size);
    }
    position_ += size;
    return true;
}

bool ByteStreamReader::readUint16(uint16_t& out) {
    uint64_t value = 0;
    if (!readLittleEndian(value, 2)) {
        return false;
    }
    out = static_cast<uint16_t>(value);
    return true;
}

bool ByteStreamReader::readUint32(uint32_t& out) {
    uint64_t value = 0;
    if (!readLittleEndian(value, 4)) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool ByteStreamReader::readInt32(int32_t& out) {
    uint32_t value = 0;
    if (!readUint32(value)) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool ByteStreamReader::readInt64(int64_t& out) {
    uint64_t value = 0;
    if (!readLittleEndian(value, 8)) {
        return false;
    }
    out = static_cast<int64_t>(value);
    return true;
}

bool ByteStreamReader::readFloat(float& out) {
    uint32_t bits = 0;
    if (!readUint32(bits)) {
        return false;
    }
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool ByteStreamReader::readDouble(double& out) {
    uint64_t bits = 0;
    if (!readLittleEndian(bits, 8)) {
        return false;
    }
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

// Padding counts from the start of the buffer: at position 5, alignment 8 skips 3 bytes; at 8 it
// skips none. `alignment` must not be 0.
bool ByteStreamReader::readAlignment(size_t alignment) {
    const size_t padding = (alignment - position_ % alignment) % alignment;
    if (remaining() < padding) {
        return false;
    }
    position_ += padding;
    return true;
}

bool ByteStreamReader::readLittleEndian(uint64_t& out, size_t bytes) {
    if (remaining() < bytes) {
        return false;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // The bytes 34 12 (hex) give 0x1234. Widening before the shift keeps the high bytes, and
        // `bytes` may be at most 8.
        value |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
    }
    position_ += bytes;
    out = value;
    return true;
}

} // namespace desktop_host
