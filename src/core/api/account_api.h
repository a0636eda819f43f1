#pragma once

#include "api/api_call.h"

#include <QObject>
#include <QString>

/// Signs in with an account name and password; on success "data" is the login token.
void reqLoginByAccount(const QString& username, const QString& password, QObject* context,
                       RawDone done);
/// Registers an account; on success "data" is the new account's login token.
void reqLoginByReg(const QString& username, const QString& password, QObject* context,
                   RawDone done);
/// Sends a verification code to the e-mail address `username`.
void reqEmailCode(const QString& username, QObject* context, RawDone done);
/// Checks the code sent to `username`; status 1 means it is right.
void reqValEmailCode(const QString& username, const QString& code, QObject* context, RawDone done);
/// Binds an e-mail address to the account.
void reqBindEmail(const QString& email, const QString& code, QObject* context, RawDone done);
/// Replaces the account's e-mail address.
void reqBindReEmail(const QString& email, const QString& code, QObject* context, RawDone done);
