/*
 * Keeps the login token under one key of the box given by the caller. Where the platform can
 * protect secrets, the stored text is the Base64 form of the sealed token, otherwise the token
 * itself. The text carries no mark of its form, so `read` and `write` both go by
 * `Platform::protectsSecrets()`.
 */
#include "store/vexa_token.h"

#include "platform/platform.h"
#include "store/kv_box.h"

#include <QByteArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVexaToken, "vexa.store.token")

namespace VexaToken {

std::optional<QString> read(const KvBox* box) {
    if (!box)
        return QString();
    const std::optional<QString> stored = box->getText(QString::fromLatin1(key));
    // A value of another kind stays nullopt and an empty text stays empty; neither goes on to
    // unsealing.
    if (!stored || stored->isEmpty() || !Platform::protectsSecrets())
        return stored;
    const auto sealed =
        QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    std::optional<std::string> token;
    // Text that is not Base64 leaves `token` unset and ends like a failed unsealing.
    if (sealed)
        token = Platform::unprotectSecret(sealed.decoded.toStdString());
    if (!token) {
        // A seal made for another user or machine can never be opened again; treating it as no
        // token lets the user log in instead of every request failing.
        qCWarning(lcVexaToken) << "the stored login token cannot be unsealed; ignoring it";
        return QString();
    }
    return QString::fromStdString(*token);
}

bool write(KvBox* box, const QString& token) {
    if (!box)
        return false;
    if (!Platform::protectsSecrets())
        return box->putText(QString::fromLatin1(key), token);
    const std::optional<std::string> sealed = Platform::protectSecret(token.toStdString());
    // There is no fallback to plain text, and a token stored earlier stays in place.
    if (!sealed) {
        qCWarning(lcVexaToken) << "the login token cannot be sealed; not storing it";
        return false;
    }
    // Sealed bytes need not form valid text, so Base64 carries them through the text kind
    // unchanged.
    const QByteArray text = QByteArray::fromStdString(*sealed).toBase64();
    return box->putText(QString::fromLatin1(key), QString::fromLatin1(text));
}

bool remove(KvBox* box) {
    return box && box->remove(QString::fromLatin1(key));
}

} // namespace VexaToken
