/*
 * Sends the account requests, each through postRaw() to its own path, so done receives the
 * envelope unconverted, or nullopt when no JSON object came back. Nothing is checked or stored
 * here: a login token in the reply is left to the caller.
 */
#include "api/account_api.h"

using ApiCall::params;
using ApiCall::postRaw;

void reqLoginByAccount(const QString& username, const QString& password, QObject* context,
                       RawDone done) {
    postRaw("/api/account/loginByPassword",
            params({{"username", username}, {"password", password}}), context, std::move(done));
}

void reqLoginByReg(const QString& username, const QString& password, QObject* context,
                   RawDone done) {
    postRaw("/api/account/registerByPassword",
            params({{"username", username}, {"password", password}}), context, std::move(done));
}

// The address travels under the key "username", as it does in reqValEmailCode(); the two binding
// calls use "email".
void reqEmailCode(const QString& username, QObject* context, RawDone done) {
    postRaw("/api/account/sendEmailCode", params({{"username", username}}), context,
            std::move(done));
}

void reqValEmailCode(const QString& username, const QString& code, QObject* context, RawDone done) {
    postRaw("/api/account/validateEmailCode", params({{"username", username}, {"code", code}}),
            context, std::move(done));
}

void reqBindEmail(const QString& email, const QString& code, QObject* context, RawDone done) {
    postRaw("/api/account/bindEmail", params({{"email", email}, {"code", code}}), context,
            std::move(done));
}

// The parameters match those of reqBindEmail(), so the path alone tells a change from a first
// binding.
void reqBindReEmail(const QString& email, const QString& code, QObject* context, RawDone done) {
    postRaw("/api/account/changeEmail", params({{"email", email}, {"code", code}}), context,
            std::move(done));
}
