#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

/// A rounded box for other views to lie in: a fill, an optional border and an optional light
/// shadow around it. Its layout's contents lie inside the border.
class RoundBox : public QWidget {
    Q_OBJECT
public:
    /// Sizes in device-independent pixels.
    struct Look {
        QColor fill = Qt::white;
        double radius = 0;
        std::optional<QColor> border;
        double borderWidth = 1;
        std::optional<QColor> shadow;
        double shadowWidth = 1;
    };

    explicit RoundBox(const Look& look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
