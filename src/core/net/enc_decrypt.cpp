/*
 * Enciphers and signs request bodies, deciphers replies and media, and supplies the digests and
 * strict decoders this needs. A request goes from JSON to AES, then Base64, then a signature over
 * that Base64 text; a reply goes the other way, from Base64 through AES to repaired UTF-8 and
 * parsed JSON. Both directions end in aesCbc, which borrows a cipher context kept per thread, so
 * calls on different threads share no changing state. Requests and replies use one key pair, while
 * media texts and images use another.
 */
#include "net/enc_decrypt.h"

#include "build_settings.h"
#include "model/json_text.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDateTime>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr int kBlock = 16;

// Wraps the characters without copying them, so `value` must outlive the result. The length stops
// at the first zero byte.
QByteArray setting(const char* value) {
    return QByteArray::fromRawData(value, static_cast<qsizetype>(std::strlen(value)));
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Looking the algorithm up by name on every call costs as much as deciphering a small picture, so
// it is fetched once for the run.
const EVP_CIPHER* aes128Cbc() {
#if OPENSSL_VERSION_MAJOR >= 3
    // Initialised once even when threads race for it, and kept until the process ends. If the
    // fetch fails, the built-in algorithm below is used instead.
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    if (fetched)
        return fetched;
#endif
    return EVP_aes_128_cbc();
}

// Each thread keeps one cipher context with its last key schedule: a call with the same key and
// direction only sets the IV, which also clears whatever an earlier call left buffered.
struct ThreadCipher {
    CipherCtx ctx;
    std::array<char, kBlock> key{};
    // Matches neither 0 nor 1, so a context that is new or whose setup failed never passes for one
    // that already holds the key.
    int direction = -1;
};

// The thread keeps ownership of the returned context: callers must not free it, and must finish
// their pass before asking again, since the next call resets it. Both `key` and `iv` must hold 16
// bytes, which aesCbc checks first.
EVP_CIPHER_CTX* preparedContext(bool encrypt, const QByteArray& key, const QByteArray& iv) {
    thread_local ThreadCipher cached;
    if (!cached.ctx) {
        cached.ctx.reset(EVP_CIPHER_CTX_new());
        if (!cached.ctx)
            return nullptr;
    }
    const int direction = encrypt ? 1 : 0;
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    const bool sameKey = cached.direction == direction &&
                         std::memcmp(cached.key.data(), key.constData(), kBlock) == 0;
    // Null for the cipher and the key means "keep what the context has". Should this fail, the
    // full setup below is tried.
    if (sameKey) {
        if (EVP_CipherInit_ex(cached.ctx.get(), nullptr, nullptr, nullptr, v, direction) == 1)
            return cached.ctx.get();
    }
    // Forgets the old key before touching the context, so that a failed setup cannot leave that
    // key recorded against a half-changed context.
    cached.direction = -1;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_CipherInit_ex(cached.ctx.get(), aes128Cbc(), nullptr, k, v, direction) != 1)
        return nullptr;
    std::memcpy(cached.key.data(), key.constData(), kBlock);
    cached.direction = direction;
    return cached.ctx.get();
}

// One pass of AES-128-CBC with PKCS7 padding into a buffer sized for the whole result, so that
// large inputs (images) are never copied or grown on the way.
std::optional<QByteArray> aesCbc(bool encrypt, const QByteArray& in, const QByteArray& key,
                                 const QByteArray& iv) {
    // Checked before anything else because the cipher setup and the key comparison read 16 bytes
    // from bare pointers.
    if (key.size() != kBlock || iv.size() != kBlock)
        return std::nullopt;
    // Padding makes even an empty text one whole block, so valid cipher text is never empty.
    if (!encrypt && (in.isEmpty() || in.size() % kBlock != 0))
        return std::nullopt;
    // OpenSSL counts in int; the margin of 32 bytes keeps the padded size and the sum written +
    // last within it.
    if (in.size() > std::numeric_limits<int>::max() - 2 * kBlock)
        return std::nullopt;

    EVP_CIPHER_CTX* ctx = preparedContext(encrypt, key, iv);
    if (!ctx)
        return std::nullopt;

    // Encryption always adds 1 to 16 bytes of padding; decryption never outgrows its input.
    const qsizetype capacity = encrypt ? (in.size() / kBlock + 1) * kBlock : in.size();
    // For encryption 20 bytes give (20 / 16 + 1) * 16 = 32, and 16 bytes also give 32, since a
    // full block of padding follows.
    QByteArray out(capacity, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx, o, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    int last = 0;
    // When deciphering, the last block is held back until here, where its padding is checked: 32
    // bytes in give 16 from the update and 0 to 15 more now. Bad padding shows up as a failure of
    // this call.
    if (EVP_CipherFinal_ex(ctx, o + written, &last) != 1)
        return std::nullopt;
    // Cuts off the room that the removed padding would have filled.
    out.resize(written + last);
    return out;
}

QByteArray hexOf(const unsigned char* data, unsigned int size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), size).toHex();
}

QByteArray digestHex(const EVP_MD* md, QByteArrayView bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()), out, &size, md, nullptr) != 1)
        return {};
    return hexOf(out, size);
}

// S = md5hex(sha256hex("client=C&data=D&timestamp=T" + salt)).
QByteArray signatureOf(QByteArrayView client, QByteArrayView data, QByteArrayView timestamp) {
    const QByteArray salt = setting(BuildSettings::signSalt);
    QByteArray signedText;
    // The three labels take 7 + 6 + 11 = 24 bytes, so 32 covers them and the text is built without
    // growing.
    signedText.reserve(32 + client.size() + data.size() + timestamp.size() + salt.size());
    signedText.append("client=").append(client).append("&data=").append(data);
    signedText.append("&timestamp=").append(timestamp).append(salt);
    // MD5 runs over the 64 hexadecimal characters of the SHA-256 digest, not over its 32 raw
    // bytes.
    return digestHex(EVP_md5(), digestHex(EVP_sha256(), signedText));
}

// Gives the field as it is spelled in the signed text, integers in decimal. A fraction, a boolean
// or null counts as missing.
std::optional<QByteArray> signField(const Json& map, const char* name) {
    const auto it = map.find(name);
    if (it == map.end())
        return std::nullopt;
    if (it->is_string())
        return QByteArray::fromStdString(it->get_ref<const std::string&>());
    // Must come before the signed test, which is also true for unsigned numbers: a value above the
    // qint64 range would turn negative there.
    if (it->is_number_unsigned())
        return QByteArray::number(it->get<quint64>());
    if (it->is_number_integer())
        return QByteArray::number(it->get<qint64>());
    return std::nullopt;
}

// The bytes as UTF-8 text, each malformed sequence replaced by U+FFFD.
QByteArray utf8Repaired(QByteArray bytes) {
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

// Valid table values stay below 64, so this bit marks a bad character and survives being ORed
// together with good ones.
constexpr std::uint8_t kBad = 0x80;

constexpr std::array<std::uint8_t, 256> base64Table() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = kBad;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
}

constexpr std::array<std::uint8_t, 256> hexTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = kBad;
    for (std::uint8_t i = 0; i < 10; ++i)
        t['0' + i] = i;
    // Both cases map alike: 'f' and 'F' give 10 + 5 = 15.
    for (std::uint8_t i = 0; i < 6; ++i) {
        t['a' + i] = 10 + i;
        t['A' + i] = 10 + i;
    }
    return t;
}

constexpr auto kBase64 = base64Table();
constexpr auto kHex = hexTable();

} // namespace

QByteArray EncDecrypt::encryptReqParams(const QByteArray& json) {
    return encryptReqParams(json, QDateTime::currentMSecsSinceEpoch() / 1000);
}

// Returns an empty body when the parameters cannot be enciphered.
QByteArray EncDecrypt::encryptReqParams(const QByteArray& json, qint64 timestampSeconds) {
    const auto cipher = aesEncrypt(json, setting(BuildSettings::key), setting(BuildSettings::iv));
    if (!cipher)
        return {};
    const QByteArray data = cipher->toBase64();
    const QByteArray timestamp = QByteArray::number(timestampSeconds);
    // Signs the Base64 text exactly as the body carries it; encoding it again or changing it after
    // this would break the signature.
    const QByteArray sign = signatureOf("pwa", data, timestamp);

    QByteArray body;
    // The fixed parts take 21 + 6 + 6 = 33 bytes, within the 48 set aside.
    body.reserve(48 + timestamp.size() + data.size() + sign.size());
    body.append("client=pwa&timestamp=").append(timestamp).append("&data=").append(data);
    body.append("&sign=").append(sign);
    return body;
}

// Gives the same signature as encryptReqParams when "client" is "pwa" and the other two fields
// match its body.
QString EncDecrypt::toSign(const Json& map) {
    if (!map.is_object())
        return {};
    const auto client = signField(map, "client");
    const auto data = signField(map, "data");
    const auto timestamp = signField(map, "timestamp");
    if (!client || !data || !timestamp)
        return {};
    return QString::fromLatin1(signatureOf(*client, *data, *timestamp));
}

std::optional<QByteArray> EncDecrypt::decryptResData(const Json& reply) {
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    // Decodes straight from the string inside `reply`, without a copy; the borrowed bytes are
    // needed only during this call.
    const auto cipher =
        fromBase64Strict(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    if (!cipher)
        return std::nullopt;
    auto plain = aesDecrypt(*cipher, setting(BuildSettings::key), setting(BuildSettings::iv));
    if (!plain)
        return std::nullopt;
    return utf8Repaired(std::move(*plain));
}

std::optional<Json> EncDecrypt::decryptReply(const Json& reply) {
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find("data");
    // Only a missing or null "data" passes through. Any other kind, such as a number, goes on to
    // decryptResData and is refused there.
    if (it == reply.end() || it->is_null())
        return reply;
    const auto text = decryptResData(reply);
    if (!text)
        return std::nullopt;
    return JsonText::parse(*text);
}

QString EncDecrypt::toSha256(const QString& text) {
    return QString::fromLatin1(digestHex(EVP_sha256(), text.toUtf8()));
}

QString EncDecrypt::md5(const QString& text) {
    return md5(text.toUtf8());
}

QString EncDecrypt::md5(const QByteArray& bytes) {
    // The toolkit's own digest: the program's identity, worked out before the first frame, does
    // not bring up OpenSSL, whose start is some two milliseconds.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The result is always whole blocks: a text of 2 bytes becomes 16 bytes of cipher, hence 32
// characters.
QString EncDecrypt::encry(const QString& text) {
    const auto cipher = aesEncrypt(text.toUtf8(), setting(BuildSettings::mediaKey),
                                   setting(BuildSettings::mediaIv));
    if (!cipher)
        return text;
    return QString::fromLatin1(cipher->toHex());
}

// Text that was never enciphered comes back as it is: "abc" fails on its odd length, and an empty
// text decodes to no bytes, which aesDecrypt refuses.
QString EncDecrypt::decry(const QString& hex) {
    const auto cipher = fromHexStrict(hex.toUtf8());
    if (!cipher)
        return hex;
    const auto plain =
        aesDecrypt(*cipher, setting(BuildSettings::mediaKey), setting(BuildSettings::mediaIv));
    if (!plain)
        return hex;
    return QString::fromUtf8(*plain);
}

std::optional<QByteArray> EncDecrypt::decryptImage(const QByteArray& bytes) {
    return aesDecrypt(bytes, setting(BuildSettings::mediaKey), setting(BuildSettings::mediaIv));
}

std::optional<QByteArray> EncDecrypt::aesEncrypt(const QByteArray& plain, const QByteArray& key,
                                                 const QByteArray& iv) {
    return aesCbc(true, plain, key, iv);
}

std::optional<QByteArray> EncDecrypt::aesDecrypt(const QByteArray& cipher, const QByteArray& key,
                                                 const QByteArray& iv) {
    return aesCbc(false, cipher, key, iv);
}

// Bad characters are gathered in `bad` and judged once at the end, which keeps the loop free of
// branches. For "TWE=" the size is 4 / 4 * 3 - 1 = 2, and the values 19, 22 and 4 give the bytes
// 77 and 97, "Ma".
std::optional<QByteArray> EncDecrypt::fromBase64Strict(const QByteArray& text) {
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
    // Looking two characters back is within bounds, as n is at least 4 here.
    const int pad = in[n - 1] == '=' ? (in[n - 2] == '=' ? 2 : 1) : 0;

    QByteArray out(n / 4 * 3 - pad, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::uint8_t bad = 0;
    // A padded last group is left to the code below, because the table counts '=' as bad. An '='
    // anywhere else is therefore refused.
    const qsizetype full = pad ? n - 4 : n;
    for (qsizetype i = 0; i < full; i += 4) {
        const std::uint8_t a = kBase64[in[i]], b = kBase64[in[i + 1]], c = kBase64[in[i + 2]],
                           d = kBase64[in[i + 3]];
        bad |= a | b | c | d;
        *o++ = static_cast<unsigned char>(a << 2 | b >> 4);
        *o++ = static_cast<unsigned char>(b << 4 | c >> 2);
        *o++ = static_cast<unsigned char>(c << 6 | d);
    }
    if (pad) {
        const unsigned char* q = in + n - 4;
        const std::uint8_t a = kBase64[q[0]], b = kBase64[q[1]];
        // With two padding characters the third is '=' as well; 0 stands in so that it is not
        // flagged.
        const std::uint8_t c = pad == 1 ? kBase64[q[2]] : 0;
        bad |= a | b | c;
        *o++ = static_cast<unsigned char>(a << 2 | b >> 4);
        if (pad == 1)
            *o++ = static_cast<unsigned char>(b << 4 | c >> 2);
    }
    if (bad & kBad)
        return std::nullopt;
    return out;
}

// Each pair makes one byte: "4a" gives 4 << 4 | 10 = 74. Empty text gives an empty array, not
// nullopt.
std::optional<QByteArray> EncDecrypt::fromHexStrict(const QByteArray& text) {
    const qsizetype n = text.size();
    if (n % 2 != 0)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
    QByteArray out(n / 2, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::uint8_t bad = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        const std::uint8_t hi = kHex[in[i]], lo = kHex[in[i + 1]];
        bad |= hi | lo;
        *o++ = static_cast<unsigned char>(hi << 4 | lo);
    }
    if (bad & kBad)
        return std::nullopt;
    return out;
}
