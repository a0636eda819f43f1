#pragma once

#include "model/json.h"
#include "overlays/alert_overlay.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class MineSwipeRow;
class QLineEdit;
class StatusStack;
class QVBoxLayout;

/// The withdrawal accounts: bank cards and USDT addresses as coloured cards, added in a small
/// dialog, deleted by swiping a card aside, and one chosen for the withdrawal page.
class MineBankcardListPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineBankcardListPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the accounts page.
class MineBankcardListPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The account types sent as "type".
    static constexpr int kBankCard = 0;
    static constexpr int kUsdt = 1;

    bool hasError() const { return m_error; }
    bool isLoading() const { return m_loading; }
    const Json& accounts() const { return m_dataList; }
    /// The selected account's position in the list; -1 when none is selected.
    int selectedPosition() const;
    int accountType() const { return m_accountType; }
    /// The hint keys of the add dialog's two fields for the current account type.
    QStringList accountTypeList() const;
    /// The texts of the add dialog's two fields (they live as long as the page).
    QString fieldText(int field) const { return m_fieldTexts[field]; }
    /// The card rows, in list order.
    QList<MineSwipeRow*> rows() const { return m_rows; }
    /// The confirm button (null while no account is selected).
    QWidget* confirmButton() const;
    /// The open add dialog; null when it is closed.
    AlertOverlay* addDialog() const { return m_dialog; }

    /// A tap on the card at `position`.
    void choose(int position);
    /// The confirm button: hands the selected account over and closes the page.
    void confirmChoice();
    void showAddBankCardView();
    /// The add dialog's type options and fields.
    void setAccountType(int type);
    QLineEdit* dialogField(int field) const;
    void addBankCard();
    /// The delete action of the card at `position`: asks first.
    void askDeleteIndex(int position);

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    void getBankList();
    QWidget* addBankcardWidget();
    void fillDialog();
    void bankcardDeleteIndex(const Json& id);
    void rebuildCards();

    int m_accountType = kBankCard;
    bool m_error = false;
    bool m_loading = true;
    Json m_dataList = Json::array();
    /// The selected account's id: the selection follows the account when the list is reloaded.
    Json m_selectedId;
    QString m_fieldTexts[2];

    QPointer<StatusStack> m_cardsStatus;
    QPointer<QVBoxLayout> m_cards;
    QWidget* m_confirm = nullptr;
    QList<MineSwipeRow*> m_rows;
    QPointer<AlertOverlay> m_dialog;
    QWidget* m_dialogBody = nullptr;
    QLineEdit* m_dialogFields[2] = {nullptr, nullptr};
};
