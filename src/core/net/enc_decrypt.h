#pragma once

#include "model/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The request envelope, the reply cipher and the media cipher. Stateless; every member is static.
class EncDecrypt {
public:
    /// The form body for the parameters' JSON text, stamped with the current time.
    static QByteArray encryptReqParams(const QByteArray& json);
    /// The form body stamped with `timestampSeconds`.
    static QByteArray encryptReqParams(const QByteArray& json, qint64 timestampSeconds);
    /// The signature of a map holding "client", "data" and "timestamp" (texts or integers); empty
    /// when one of them is missing or of another kind.
    static QString toSign(const Json& map);
    /// The deciphered text of the reply's "data" as UTF-8, malformed sequences replaced; nullopt
    /// when it is not a text, not Base64 or does not decipher.
    static std::optional<QByteArray> decryptResData(const Json& reply);
    /// The reply as the program reads it: the deciphered envelope when "data" is present and not
    /// null, else the reply unchanged; nullopt when it is not an object or does not decipher to
    /// JSON no deeper than `JsonText::kMaxDepth`.
    static std::optional<Json> decryptReply(const Json& reply);
    /// Lowercase hexadecimal SHA-256 of the text's UTF-8 bytes.
    static QString toSha256(const QString& text);
    /// Lowercase hexadecimal MD5 of the text's UTF-8 bytes.
    static QString md5(const QString& text);
    /// Lowercase hexadecimal MD5 of raw bytes.
    static QString md5(const QByteArray& bytes);
    /// The text enciphered with the media pair, as lowercase hexadecimal; the input on failure.
    static QString encry(const QString& text);
    /// The inverse of `encry`; the input unchanged on any failure.
    static QString decry(const QString& hex);
    /// A downloaded image deciphered with the media pair; nullopt on any failure.
    static std::optional<QByteArray> decryptImage(const QByteArray& bytes);

    /// AES-128-CBC with PKCS7 padding; `key` and `iv` are 16 bytes each.
    static std::optional<QByteArray> aesEncrypt(const QByteArray& plain, const QByteArray& key,
                                                const QByteArray& iv);
    /// The inverse of `aesEncrypt`; nullopt for a length that is not a multiple of 16 or bad
    /// padding.
    static std::optional<QByteArray> aesDecrypt(const QByteArray& cipher, const QByteArray& key,
                                                const QByteArray& iv);
    /// Strict standard Base64 with padding and no line breaks; nullopt on any other character.
    static std::optional<QByteArray> fromBase64Strict(const QByteArray& text);
    /// Strict hexadecimal of either case and even length; nullopt otherwise.
    static std::optional<QByteArray> fromHexStrict(const QByteArray& text);
};
