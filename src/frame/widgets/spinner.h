#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

/// A turning arc that shows work in progress, alone or over a full ring (the player's sign of
/// waiting); it only animates while it is visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    /// `diameter` and `stroke` in device-independent pixels.
    Spinner(const QColor& color, double diameter, double stroke, QWidget* parent = nullptr);
    /// The arc a quarter turn long over a full ring of `track`.
    Spinner(const QColor& color, const QColor& track, double diameter, double stroke,
            QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    std::optional<QColor> m_track;
    double m_stroke;
    int m_angle = 0;
    QTimer m_timer;
};
