#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "store/util_eventbus.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

class QLabel;
class QStackedLayout;
class StatusStack;

/// The withdrawal page: community income (mode "0") or contribution royalties (any other mode)
/// paid out to one of the withdrawal accounts, with the fee that the rule's formula gives.
class MineAgenToCashPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineAgenToCashPage(const QString& mode, QWidget* parent = nullptr);

    QString mode() const { return m_mode; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_mode;
};

/// The state of the withdrawal page.
class MineAgenToCashPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The amount field's length cap.
    static constexpr int kAmountCap = 8;

    bool ruleError() const { return m_ruleError; }
    bool isLoading() const { return m_loading; }
    bool isDone() const { return m_done; }
    QString doneMessage() const { return m_doneMessage; }
    /// True in mode "0" (community income).
    bool communityMode() const { return m_communityMode; }
    QString rule() const { return m_rule; }
    QString formula() const { return m_formula; }
    /// The balance as the server sent it, in its text form.
    QString balanceText() const;
    qint64 feeFigure() const { return m_fee; }
    qint64 amountFigure() const { return m_amount; }
    /// The selected account; null when none is.
    const Json& account() const { return m_account; }
    QLineEdit* amountField() const { return m_field; }
    /// The network-error placeholder, whose tap loads the rule again.
    QWidget* errorView() const;
    /// The texts of the balance line, the figures line and the account row as shown.
    QString balanceLine() const;
    QString figuresLine() const;
    QString accountLine() const;
    /// The text of the submit button.
    QString submitText() const;

    /// The submit button: checks, then asks for confirmation.
    void askWithdraw();
    /// The account row's tap.
    void openAccounts();

protected:
    void onCreate() override;
    QWidget* appbar() override;
    QWidget* pageBody() override;
    void render() override;
    void onDestroy() override;

private:
    void getWithDrawRule();
    void getBankList();
    void setBankCard(const Json& account);
    void withdrawAct();
    void amountChanged();
    QWidget* buildForm();
    QWidget* buildDone();
    void refresh();

    bool m_ruleError = false;
    bool m_loading = true;
    bool m_communityMode = true;
    bool m_done = false;
    QString m_doneMessage;
    Json m_account;
    // The user has chosen an account on the accounts page: a late preset leaves it.
    bool m_accountChosen = false;
    QString m_rule;
    Json m_balance = 0;
    qint64 m_fee = 0;
    qint64 m_amount = 0;
    QString m_formula;
    EventbusSubscription m_subscription;

    // The error view stayed at the last render: it stays while its retry is on its way.
    bool m_errorShown = false;
    QPointer<StatusStack> m_formStatus;
    QPointer<QStackedLayout> m_views;
    QPointer<QWidget> m_column;
    QWidget* m_formView = nullptr;
    QWidget* m_doneView = nullptr;
    QPointer<QLineEdit> m_field;
    QLabel* m_balanceLabel = nullptr;
    QLabel* m_figuresLabel = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_ruleLabel = nullptr;
    QLabel* m_doneLabel = nullptr;
};
