#pragma once

#include "theme/text_style.h"

#include <QAbstractButton>
#include <QColor>

/// A rounded button with a centred text: a fixed height, a side padding and a corner radius.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    PillButton(const QString& text, const QColor& background, const TextStyle& style,
               QWidget* parent = nullptr);

    /// Sizes in device-independent pixels.
    void setMetrics(double height, double padding, double radius);

    /// The opacity of the background while the button is not held down (1, the default: the
    /// same look at all times); held down, it is drawn fully opaque.
    void setRestingOpacity(double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    double m_height = 32;
    double m_padding = 20;
    double m_radius = 16;
    double m_restingOpacity = 1;
};
