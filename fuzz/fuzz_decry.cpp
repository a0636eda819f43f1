// EncDecrypt::decry, the media cipher of short texts (hexadecimal).
//
// Input: one mode byte, then the rest. Mode 0: the rest is the hexadecimal text as it comes.
// Mode 1 and 2: the rest is the plain text, enciphered here with the media pair and written in
// lower (1) or upper (2) case hexadecimal, so that decry reaches its deciphering path and must
// give the text back. Mode 3: the rest goes through encry first.
#include "fuzz_input.h"

#include "net/enc_decrypt.h"

#include <QString>

namespace {

QByteArray mediaCipherHex(const QByteArray& plain, bool upper) {
    const auto cipher = EncDecrypt::aesEncrypt(plain, settingBytes(BuildSettings::mediaKey),
                                               settingBytes(BuildSettings::mediaIv));
    FUZZ_CHECK(cipher);
    const QByteArray hex = cipher->toHex();
    return upper ? hex.toUpper() : hex;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;

    switch (in.mode % 4) {
    case 0: {
        const QString hex = QString::fromUtf8(in.rest);
        const QString plain = EncDecrypt::decry(hex);
        // Anything that is not a whole media cipher comes back unchanged.
        if (plain != hex)
            FUZZ_CHECK(EncDecrypt::fromHexStrict(hex.toUtf8()).has_value());
        break;
    }
    case 1:
    case 2: {
        const QString hex = QString::fromLatin1(mediaCipherHex(in.rest, in.mode % 4 == 2));
        FUZZ_CHECK(EncDecrypt::decry(hex) == QString::fromUtf8(in.rest));
        break;
    }
    case 3: {
        const QString text = QString::fromUtf8(in.rest);
        const QString hex = EncDecrypt::encry(text);
        FUZZ_CHECK(hex != text);
        FUZZ_CHECK(EncDecrypt::decry(hex) == text);
        break;
    }
    }
    return 0;
}
