#pragma once

#include "model/json.h"
#include "overlays/bottom_sheet.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

/// The bottom sheet in which a reader picks a plan of a creator's paid club.
class SubscriptSheet : public BottomSheet {
    Q_OBJECT
public:
    using OnPick = std::function<void(qint64 aff, const QString& type, qint64 balanceAfter)>;

    struct Plan {
        QString title;
        qint64 coins = 0;
        QString type;
    };

    /// What the sheet shows for a balance and the selected plan's price.
    struct PriceState {
        bool enough = true;
        QString balanceLine;
        QString button;
    };

    /// Month, quarter and year from the "user" map of `item` (an absent price costs 0).
    static QList<Plan> plans(const Json& item);
    static PriceState priceState(qint64 balance, qint64 coins);

    /// Covers `host` with the sheet; `balance` is the reader's balance when it opened.
    SubscriptSheet(QWidget* host, const Json& item, qint64 balance, OnPick onPick);

    int selected() const { return m_selected; }
    void select(int index);
    /// The action of the button.
    void confirm();
    QString balanceLine() const;
    QString buttonText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    QList<Plan> m_plans;
    qint64 m_aff = 0;
    qint64 m_balance = 0;
    int m_selected = 0;
    OnPick m_onPick;
    // The description and the balance state, on one line.
    QLabel* m_line = nullptr;
    QString m_state;
    QLabel* m_button = nullptr;
    QList<QLabel*> m_marks;
};
