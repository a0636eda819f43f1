/*
 * Breaks fixed-width values into little-endian bytes at the end of the caller's vector. Signed and
 * floating-point values are first turned into unsigned bit patterns, so that one shift loop serves
 * them all, whatever the machine's own byte order.
 */
#include "host/client/byte_stream_writer.h"

#include <cstring>

namespace desktop_host {

void ByteStreamWriter::writeBytes(const uint8_t* data, size_t size) {
    if (size != 0) {
        buffer_.insert(buffer_.end(), data, data + size);
    }
}

void ByteStreamWriter::writeUint16(uint16_t value) {
    writeLittleEndian(value, 2);
}

void ByteStreamWriter::writeUint32(uint32_t value) {
    writeLittleEndian(value, 4);
}

void ByteStreamWriter::writeInt32(int32_t value) {
    writeLittleEndian(static_cast<uint32_t>(value), 4);
}

void ByteStreamWriter::writeInt64(int64_t value) {
    writeLittleEndian(static_cast<uint64_t>(value), 8);
}

void ByteStreamWriter::writeFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian(bits, 4);
}

void ByteStreamWriter::writeDouble(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian(bits, 8);
}

// Pads with zeros up to a multiple of alignment, which must not be 0: from 5 bytes, alignment 8
// adds three.
void ByteStreamWriter::writeAlignment(size_t alignment) {
    while (buffer_.size() % alignment != 0) {
        buffer_.push_back(0);
    }
}

// 0x0102 in 2 bytes goes out as 02 01.
void ByteStreamWriter::writeLittleEndian(uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        buffer_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace desktop_host
