#pragma once

#include "model/json.h"
#include "model/response_model.h"
#include "overlays/bottom_sheet.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QScrollArea;

/// The bottom sheet in which the user picks how to pay for one product and submits the
/// purchase: from the balance ("money", charged by the server at once) or online (the returned
/// payment page opens in the system browser).
class MinePaySheet : public BottomSheet {
    Q_OBJECT
public:
    /// Covers `host` with the sheet over a copy of `product`'s channels, the first selected.
    MinePaySheet(QWidget* host, const Json& product, const QString& notice);

    int selected() const { return m_selected; }
    int channelCount() const { return int(m_channels.size()); }
    /// The channel code of row `index`.
    QString channelAt(int index) const;
    void select(int index);
    /// The submit button. Nothing while an order of this program is on its way (from the tap to
    /// its reply, whatever became of the sheet that sent it): money moves once per tap.
    void submit();
    /// Whether an order is on its way.
    static bool orderOnItsWay();

    /// The icon asset of a channel code; codes the table lacks get the balance icon's shape.
    static QString iconOf(const QString& channel);
    /// What a reply leads to: of the balance payment (`exchangeOutcome`) or of the online one.
    struct Outcome {
        /// The toast shown (an empty text shows the toast's unknown-message text); none: no toast.
        std::optional<QString> toast;
        /// True when the user is reloaded.
        bool reloadUser = false;
        /// The address handed to the system browser; empty: none.
        QString openUrl;
    };
    static Outcome exchangeOutcome(const std::optional<RawResponseModel>& reply);
    static Outcome payingOutcome(const std::optional<RawResponseModel>& reply);

protected:
    /// As high as the channels ask, the scroll area showing them whole.
    int contentHeight(int width) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redrawMarks();

    Json m_channels = Json::array();
    qint64 m_productId = 0;
    int m_selected = 0;
    QScrollArea* m_scroll = nullptr;
    QList<QWidget*> m_marks;
};
