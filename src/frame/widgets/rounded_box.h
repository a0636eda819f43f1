#pragma once

#include <QColor>
#include <QWidget>

/// A box filled with one colour, with its own radius at each corner, an optional border and an
/// optional light shadow around it; children lie inside the border and the shadow.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    /// Radii in device-independent pixels.
    struct Corners {
        double topLeft = 0;
        double topRight = 0;
        double bottomRight = 0;
        double bottomLeft = 0;
        static Corners all(double r) { return {r, r, r, r}; }
        static Corners top(double r) { return {r, r, 0, 0}; }
        static Corners bottom(double r) { return {0, 0, r, r}; }
    };

    RoundedBox(const QColor& fill, Corners corners, QWidget* parent = nullptr);

    void setCorners(Corners corners);
    Corners corners() const { return m_corners; }
    void setBorder(const QColor& color, double width);
    /// A thin ring of `color`, `width` wide, around the box.
    void setShadow(const QColor& color, double width);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void insetContents();

    QColor m_fill;
    Corners m_corners;
    QColor m_border = Qt::transparent;
    double m_borderWidth = 0;
    QColor m_shadow = Qt::transparent;
    double m_shadowWidth = 0;
};
