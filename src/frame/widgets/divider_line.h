#pragma once

#include <QColor>
#include <QWidget>

/// A horizontal line of a given thickness (fractions of a pixel drawn smoothly), inset on both
/// sides.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    /// Lengths in device-independent pixels.
    DividerLine(const QColor& color, double thickness, double inset = 0, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    double thickness() const { return m_thickness; }
    double inset() const { return m_inset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_thickness;
    double m_inset;
};
