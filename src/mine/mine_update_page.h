#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class QTimer;

/// The editor of one value of the account, by mode: "nickname", "email" (with a code sent by
/// e-mail), "invite" (another user's invitation code) or "code" (a redeem code).
class MineUpdatePage : public BaseWidget {
    Q_OBJECT
public:
    MineUpdatePage(const QString& type, const QString& title, QWidget* parent = nullptr);

    QString type() const { return m_type; }
    QString title() const { return m_title; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_type;
    QString m_title;
};

/// The state of the field editor.
class MineUpdatePageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The seconds of the code countdown; the idle value.
    static constexpr int kCountdown = 60;

    /// True when the start of `email` looks like an address ("name@host.tld", anything may
    /// follow).
    static bool emailLooksValid(const QString& email);

    QLineEdit* mainField() const { return m_field; }
    QLineEdit* codeField() const { return m_code; }
    int countdown() const { return m_countdown; }
    bool codeValid() const { return m_codeValid; }
    /// The send-code label's text.
    QString sendCodeText() const;
    /// Whether the mark beside the code shows, and whether it is the check mark.
    bool markShown() const;

    /// The send-code label's tap; nothing while a code is being sent (from the tap until the
    /// countdown starts or the sending has failed) or the countdown runs.
    void sendCode();
    /// The confirm button; nothing while the request it sent is on its way.
    void dealPostData();
    bool sendingCode() const { return m_sendingCode; }
    bool posting() const { return m_posting; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    QString mode() const;
    QWidget* fieldBox(QLineEdit* field);
    void codeChanged();
    void tick();

    QPointer<QLineEdit> m_field;
    QPointer<QLineEdit> m_code;
    QPointer<QLabel> m_mark;
    QPointer<QLabel> m_sendCode;
    QTimer* m_timer = nullptr;
    int m_countdown = kCountdown;
    bool m_codeValid = false;
    bool m_sendingCode = false;
    bool m_posting = false;
    QString m_lastCode;
};
