#pragma once

#include "model/json.h"
#include "widgets/tap_box.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

/// The pieces the VIP and coin centres share: the product card, the purchase bar, the guest
/// login strip with its marquee, and the reading of the goods-list reply.
namespace MineCentre {

/// The text before the first "." of a price (all of it when there is none): 30.00 gives 30.
QString priceInteger(const QString& price);

/// True when the guest login strip shows: a non-empty `login_tips` in the configuration and a
/// guest in the store.
bool loginStripShown();

/// What a goods-list reply leads to.
enum class Load { NetError, Refused, Loaded };
Load loadOutcome(bool hasReply, qint64 status, bool hasData);

} // namespace MineCentre

/// A text running sideways without end, repeated with a blank of 20 units between copies.
class MineMarquee : public QWidget {
    Q_OBJECT
public:
    explicit MineMarquee(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    /// The distance the text has run, in pixels.
    double offset() const { return m_offset; }
    /// Moves the text one step on, as the marquee's timer does.
    void step();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_text;
    double m_offset = 0;
    QTimer* m_timer;
};

/// The strip that invites a guest to log in: the configuration's hint as a marquee on the red
/// gradient and an arrow; a tap opens the login page.
class MineLoginStrip : public TapBox {
    Q_OBJECT
public:
    explicit MineLoginStrip(QWidget* parent = nullptr);
    /// Shows or hides the strip for the store as it is now.
    void refresh();
    MineMarquee* marquee() const { return m_marquee; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MineMarquee* m_marquee;
};

/// One product: title, price and regular price in a 114 x 120 box under 8 units of space, the
/// selected look when it is the selected one, and the "give_tip" badge over its top-left corner.
class MineProductCard : public TapBox {
    Q_OBJECT
public:
    MineProductCard(const Json& product, bool selected, std::function<void()> onTap,
                    QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    /// The badge, or null when the product has no "give_tip".
    QLabel* badge() const { return m_badge; }
    QString priceText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    QLabel* m_badge = nullptr;
    QLabel* m_price = nullptr;
};

/// Under the products: the pay button with the selected product's whole price and the line that
/// leads to the service chat.
class MinePurchaseBar : public QWidget {
    Q_OBJECT
public:
    explicit MinePurchaseBar(std::function<void()> onPay, QWidget* parent = nullptr);
    /// The integer part shown after the pay text; none shows the pay text alone.
    void setPrice(const std::optional<QString>& price);
    QString buttonText() const;
    TapBox* payButton() const { return m_pay; }
    TapBox* serviceLine() const { return m_service; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TapBox* m_pay;
    QLabel* m_payText;
    TapBox* m_service;
};
