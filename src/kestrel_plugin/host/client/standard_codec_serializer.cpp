/*
 * Turns a tree of EncodableValue into bytes and back. Writing visits the variant, emits a type
 * byte and then the contents, and recurses for lists and maps. Reading goes through readValueAt,
 * which switches on the type byte and recurses the same way, passing down the depth and the bytes
 * still owed to enclosing containers. The two directions must agree on type numbers, size forms
 * and padding, so a change to one needs the same change in the other.
 */
#include "host/client/standard_codec_serializer.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace desktop_host {

namespace {

// These numbers go on the wire, so renumbering one breaks exchange with a peer that uses the old
// value. 5 has no entry and is rejected on reading.
enum class Type : uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// Deep enough for any real message, shallow enough that a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 256;

void writeType(Type type, ByteStreamWriter& stream) {
    stream.writeByte(static_cast<uint8_t>(type));
}

// The last branch treats whatever is left as a double, so a new element type needs its own branch
// here and in readElement.
template <typename T> void writeElement(T value, ByteStreamWriter& stream) {
    if constexpr (std::is_same_v<T, int32_t>) {
        stream.writeInt32(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        stream.writeInt64(value);
    } else if constexpr (std::is_same_v<T, float>) {
        stream.writeFloat(value);
    } else {
        stream.writeDouble(value);
    }
}

template <typename T> bool readElement(ByteStreamReader& stream, T& value) {
    if constexpr (std::is_same_v<T, int32_t>) {
        return stream.readInt32(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return stream.readInt64(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return stream.readFloat(value);
    } else {
        return stream.readDouble(value);
    }
}

} // namespace

const StandardCodecSerializer& StandardCodecSerializer::getInstance() {
    static const StandardCodecSerializer instance;
    return instance;
}

// Picks the shortest form: 253 is the single byte FD, 254 becomes FE FE 00, and 65536 becomes FF
// 00 00 01 00. The first bytes 254 and 255 are prefixes, which is why the one-byte form stops at
// 253.
void StandardCodecSerializer::writeSize(size_t size, ByteStreamWriter& stream) {
    if (size < 254) {
        stream.writeByte(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        stream.writeByte(254);
        stream.writeUint16(static_cast<uint16_t>(size));
    } else if (size <= std::numeric_limits<uint32_t>::max()) {
        stream.writeByte(255);
        stream.writeUint32(static_cast<uint32_t>(size));
    } else {
        // The type byte is already in the buffer by now, so a caller that catches this must
        // discard the partial output.
        throw std::length_error("value too large for the standard codec");
    }
}

// Does not insist on the shortest form: FE 05 00 reads as 5. On failure size is left untouched,
// but the first byte may have been consumed.
bool StandardCodecSerializer::readSize(ByteStreamReader& stream, size_t& size) {
    uint8_t first = 0;
    if (!stream.readByte(first)) {
        return false;
    }
    if (first < 254) {
        size = first;
        return true;
    }
    if (first == 254) {
        uint16_t value = 0;
        if (!stream.readUint16(value)) {
            return false;
        }
        size = value;
        return true;
    }
    uint32_t value = 0;
    if (!stream.readUint32(value)) {
        return false;
    }
    size = value;
    return true;
}

void StandardCodecSerializer::writeValue(const EncodableValue& value,
                                         ByteStreamWriter& stream) const {
    // The value is passed as its variant base because not every standard library lets std::visit
    // take a class derived from std::variant.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                writeType(Type::Null, stream);
            } else if constexpr (std::is_same_v<T, bool>) {
                // The type byte alone carries the value; nothing follows it.
                writeType(v ? Type::True : Type::False, stream);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                writeType(Type::Int32, stream);
                stream.writeInt32(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                writeType(Type::Int64, stream);
                stream.writeInt64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                writeType(Type::Float64, stream);
                // Counted from the start of the buffer, not of this value: with the type byte at
                // offset 0, seven zeros follow and the double starts at offset 8. The integers
                // above are written without padding.
                stream.writeAlignment(8);
                stream.writeDouble(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeType(Type::String, stream);
                // The size is in bytes, not characters.
                writeSize(v.size(), stream);
                stream.writeBytes(reinterpret_cast<const uint8_t*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                writeType(Type::Uint8List, stream);
                writeSize(v.size(), stream);
                stream.writeBytes(v.data(), v.size());
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                writeType(Type::List, stream);
                writeSize(v.size(), stream);
                for (const EncodableValue& item : v) {
                    writeValue(item, stream);
                }
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                writeType(Type::Map, stream);
                writeSize(v.size(), stream);
                // Entries go out in stored order, key before value, with no check for duplicate
                // keys.
                for (const auto& [key, item] : v) {
                    writeValue(key, stream);
                    writeValue(item, stream);
                }
            } else {
                using Element = typename T::value_type;
                if constexpr (std::is_same_v<Element, int32_t>) {
                    writeType(Type::Int32List, stream);
                } else if constexpr (std::is_same_v<Element, int64_t>) {
                    writeType(Type::Int64List, stream);
                } else if constexpr (std::is_same_v<Element, float>) {
                    writeType(Type::Float32List, stream);
                } else {
                    writeType(Type::Float64List, stream);
                }
                writeSize(v.size(), stream);
                // The padding follows the size and is written even for an empty list. An Int64List
                // of three at offset 0 takes a type byte, a size byte and six zeros, and its
                // elements start at offset 8.
                stream.writeAlignment(sizeof(Element));
                for (Element element : v) {
                    writeElement(element, stream);
                }
            }
        },
        static_cast<const EncodableVariant&>(value));
}

// Starts at depth 0 with no bytes owed to a container. Bytes after the value stay in the stream,
// and a caller that wants none must check for that.
std::optional<EncodableValue> StandardCodecSerializer::readValue(ByteStreamReader& stream) const {
    return readValueAt(stream, 0, 0);
}

// `after` is the least number of bytes that the enclosing lists and maps still need once this
// value is read: one per element not read yet (two per map entry). A declared size is accepted
// only when the bytes left can hold it besides those, so that every reservation is backed by
// bytes of the message that no other reservation counts: however the containers nest, the
// elements reserved and not yet read never outnumber the bytes left, and the decoded value takes
// at most about sizeof(EncodableValue) bytes of heap per byte of the message.
std::optional<EncodableValue> StandardCodecSerializer::readValueAt(ByteStreamReader& stream,
                                                                   int depth, size_t after) const {
    // Having exactly `after` bytes left is also a failure, since this value needs at least its
    // type byte. Depths 0 to 256 pass, so values can nest 257 levels deep.
    if (depth > kMaxDepth || stream.remaining() <= after) {
        return std::nullopt;
    }
    uint8_t typeByte = 0;
    if (!stream.readByte(typeByte)) {
        return std::nullopt;
    }
    // What this value's own contents may take.
    auto available = [&stream, after] {
        // The size field or padding may already have eaten into the reserved bytes; with 3 left
        // and 5 owed, a plain subtraction would wrap round to a huge number.
        return stream.remaining() > after ? stream.remaining() - after : 0;
    };

    // The argument serves only to name the element type; its value is not used.
    auto readTypedList = [&stream, &available](auto element) -> std::optional<EncodableValue> {
        using Element = decltype(element);
        size_t count = 0;
        // The padding is skipped before the count is tested, so that it is not counted as room for
        // elements. Dividing instead of multiplying keeps a large count from overflowing: with 20
        // bytes available, at most two 8-byte elements pass.
        if (!readSize(stream, count) || !stream.readAlignment(sizeof(Element)) ||
            count > available() / sizeof(Element)) {
            return std::nullopt;
        }
        std::vector<Element> items(count);
        for (Element& item : items) {
            // The result can be ignored because the check above made sure that the bytes are
            // there.
            readElement(stream, item);
        }
        return EncodableValue(std::move(items));
    };

    switch (static_cast<Type>(typeByte)) {
    case Type::Null:
        return EncodableValue();
    case Type::True:
        return EncodableValue(true);
    case Type::False:
        return EncodableValue(false);
    case Type::Int32: {
        int32_t value = 0;
        // Fixed-width values are not checked against `after`. If one takes bytes owed to a later
        // element, that element finds too few left on entry and the whole read fails.
        if (!stream.readInt32(value)) {
            return std::nullopt;
        }
        return EncodableValue(value);
    }
    case Type::Int64: {
        int64_t value = 0;
        if (!stream.readInt64(value)) {
            return std::nullopt;
        }
        return EncodableValue(value);
    }
    case Type::Float64: {
        double value = 0;
        if (!stream.readAlignment(8) || !stream.readDouble(value)) {
            return std::nullopt;
        }
        return EncodableValue(value);
    }
    case Type::String: {
        size_t size = 0;
        // Only the length is checked; the bytes are not tested for being UTF-8.
        if (!readSize(stream, size) || size > available()) {
            return std::nullopt;
        }
        std::string text(size, '\0');
        stream.readBytes(reinterpret_cast<uint8_t*>(text.data()), size);
        return EncodableValue(std::move(text));
    }
    case Type::Uint8List: {
        size_t size = 0;
        if (!readSize(stream, size) || size > available()) {
            return std::nullopt;
        }
        std::vector<uint8_t> bytes(size);
        stream.readBytes(bytes.data(), size);
        return EncodableValue(std::move(bytes));
    }
    case Type::Int32List:
        return readTypedList(int32_t{});
    case Type::Int64List:
        return readTypedList(int64_t{});
    case Type::Float32List:
        return readTypedList(float{});
    case Type::Float64List:
        return readTypedList(double{});
    case Type::List: {
        size_t count = 0;
        // Each element takes at least its type byte.
        if (!readSize(stream, count) || count > available()) {
            return std::nullopt;
        }
        EncodableList items;
        items.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            // The elements after this one still need a byte each: in an outermost list of three,
            // the elements are read with 2, 1 and 0 bytes held back.
            std::optional<EncodableValue> item =
                readValueAt(stream, depth + 1, after + (count - i - 1));
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return EncodableValue(std::move(items));
    }
    case Type::Map: {
        size_t count = 0;
        // An entry needs two type bytes at least, so 7 available bytes allow no more than 3
        // entries.
        if (!readSize(stream, count) || count > available() / 2) {
            return std::nullopt;
        }
        EncodableMap entries;
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            // The key also holds back one byte for its own value. In an outermost map of two
            // entries, the first key and value are read with 3 and 2 bytes held back, the second
            // pair with 1 and 0.
            const size_t later = after + 2 * (count - i - 1);
            std::optional<EncodableValue> key = readValueAt(stream, depth + 1, later + 1);
            if (!key) {
                return std::nullopt;
            }
            std::optional<EncodableValue> item = readValueAt(stream, depth + 1, later);
            if (!item) {
                return std::nullopt;
            }
            // Appended without a lookup, so repeated keys are all kept.
            entries.emplace_back(std::move(*key), std::move(*item));
        }
        return EncodableValue(std::move(entries));
    }
    }
    // Reached for a type byte that has no case above.
    return std::nullopt;
}

} // namespace desktop_host
