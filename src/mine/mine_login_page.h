#pragma once

#include "api/account_api.h"
#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QLineEdit>
#include <QPointer>

/// Login and registration with an account name and a password.
class MineLoginPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineLoginPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the login page: the two fields, the login and the registration.
class MineLoginPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The text copied after a registration: the home address and the account. The password is
    /// never copied, so that no other program or clipboard history can read it.
    static QString accountClipboardText(const QString& shareUrl, const QString& account);
    /// The token of a login or registration reply's data; empty when it carries none.
    static QString tokenOf(const Json& data);

    QLineEdit* accountField() const { return m_account; }
    QLineEdit* passwordField() const { return m_password; }

    /// The login button (and Enter in the password field). Ignored while a login or a
    /// registration is on its way, and after one has succeeded.
    void userLogin();
    /// The register button; ignored as the login is.
    void userRegister();

protected:
    void onCreate() override;
    QWidget* backGroundView() override;
    QWidget* pageBody() override;

private:
    /// Checks the two fields; false (after the toast) when they cannot be sent.
    bool fieldsReady();
    void showDialogBox();
    using AccountRequest = void (*)(const QString& username, const QString& password,
                                    QObject* context, RawDone done);
    /// Sends the two fields by `request` unless one is already on its way; a reply with a token
    /// stores it and calls `signedIn` (with the page, or null once it has closed).
    void sendAccount(AccountRequest request, const QString& busyKey, const QString& noTokenKey,
                     void (*signedIn)(MineLoginPageState* self));
    /// Closes the page and tells the program that a user has logged in.
    void finishLogin();

    QPointer<QWidget> m_back;
    QPointer<QLineEdit> m_account;
    QPointer<QLineEdit> m_password;
    // A login or registration sent and not refused: a second tap would send it again (a double
    // click, or a tap while the user is being reloaded before the page closes).
    bool m_sending = false;
};
