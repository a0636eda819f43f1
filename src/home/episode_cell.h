#pragma once

#include "model/json.h"
#include "widgets/tap_box.h"

#include <QColor>
#include <QString>

#include <functional>

class GradientLabel;

/// One numbered cell of a series' episode grid: grey for a preview, pink otherwise, the number
/// red for the current episode, and the price badge at the top right while it is not bought.
class EpisodeCell : public TapBox {
    Q_OBJECT
public:
    EpisodeCell(int position, const Json& entry, bool current, std::function<void()> onTap,
                QWidget* parent = nullptr);

    int number() const { return m_number; }
    bool isPreview() const { return m_preview; }
    bool isCurrent() const { return m_current; }
    QColor background() const { return m_background; }
    QColor textColor() const { return m_textColor; }
    /// The badge's text; "" when there is no badge.
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();

    int m_number;
    bool m_preview;
    bool m_current;
    QColor m_background;
    QColor m_textColor;
    GradientLabel* m_badge = nullptr;
};
