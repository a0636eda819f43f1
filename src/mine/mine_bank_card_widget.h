#pragma once

#include "model/json.h"

#include <QWidget>

#include <functional>

/// One withdrawal account as a coloured card: the bank, the card type and holder, the card
/// number in groups of four, and the selection marker at the right edge.
class MineBankCardWidget : public QWidget {
    Q_OBJECT
public:
    MineBankCardWidget(const Json& account, bool selected, int position,
                       std::function<void()> onTap, QWidget* parent = nullptr);

    const Json& account() const { return m_account; }
    bool isSelected() const { return m_selected; }
    int position() const { return m_position; }
    /// The background asset for a card at `position`: red, blue, orange, then again.
    static QString backgroundOf(int position);
    /// The card's three text lines as shown.
    QString bankLine() const;
    QString holderLine() const;
    QString numberLine() const;
    /// The card's tap action.
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json m_account;
    bool m_selected;
    int m_position;
    std::function<void()> m_onTap;
};
