// KvValue::decode, the reading of one stored value of a box (bytes from the disk).
//
// Input: one byte read as the signed stored kind, then the stored bytes.
#include "fuzz_input.h"

#include "store/kv_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const int kind = static_cast<std::int8_t>(in.mode);

    const auto value = KvValue::decode(kind, in.rest);
    if (!value)
        return 0;
    FUZZ_CHECK(int(value->kind()) == kind);

    // What was read stores again, and reads back as the same value.
    const auto stored = value->encode();
    FUZZ_CHECK(stored);
    const auto again = KvValue::decode(kind, *stored);
    FUZZ_CHECK(again && *again == *value);
    if (value->kind() == KvValue::Kind::Text || value->kind() == KvValue::Kind::Bytes)
        FUZZ_CHECK(*stored == in.rest);
    return 0;
}
