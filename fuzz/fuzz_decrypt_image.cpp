// EncDecrypt::decryptImage, the media cipher of downloaded images.
//
// Input: one mode byte, then the rest. Even mode: the rest is the downloaded file as it comes.
// Odd mode: the rest is the plain image, enciphered here with the media pair, and must come
// back byte for byte.
#include "fuzz_input.h"

#include "net/enc_decrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;

    if (in.mode % 2 == 0) {
        const auto plain = EncDecrypt::decryptImage(in.rest);
        if (plain) {
            FUZZ_CHECK(!in.rest.isEmpty() && in.rest.size() % 16 == 0);
            FUZZ_CHECK(plain->size() < in.rest.size() && plain->size() > in.rest.size() - 17);
        }
        return 0;
    }
    const auto cipher = EncDecrypt::aesEncrypt(in.rest, settingBytes(BuildSettings::mediaKey),
                                               settingBytes(BuildSettings::mediaIv));
    FUZZ_CHECK(cipher);
    const auto plain = EncDecrypt::decryptImage(*cipher);
    FUZZ_CHECK(plain && *plain == in.rest);
    return 0;
}
