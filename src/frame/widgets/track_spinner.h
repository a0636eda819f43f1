#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

/// A turning arc over a full ring, the player's sign of waiting; it only animates while visible.
class TrackSpinner : public QWidget {
    Q_OBJECT
public:
    /// `diameter` and `stroke` in device-independent pixels.
    TrackSpinner(const QColor& color, const QColor& track, double diameter, double stroke,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QColor m_track;
    double m_stroke;
    int m_angle = 0;
    QTimer m_timer;
};
