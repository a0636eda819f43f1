#pragma once

#include <QWidget>

#include <functional>

/// Five stars that take a rating in half steps from 0: a press or a drag sets the value under
/// the pointer. Rated stars red, the others grey.
class MineStarBar : public QWidget {
    Q_OBJECT
public:
    /// `starSize` in device-independent pixels.
    explicit MineStarBar(double starSize, QWidget* parent = nullptr);

    double value() const { return m_value; }
    /// Sets the value (clamped to 0..5, in half steps) without telling the listener.
    void setValue(double value);
    /// The value a pointer at `x` pixels from the left gives.
    double valueAt(double x) const;

    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(double x);

    double m_star;
    double m_gap;
    double m_value = 0;
};
