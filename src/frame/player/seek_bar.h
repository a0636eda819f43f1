#pragma once

#include <QWidget>

/// The player's seek bar: a track with a played part and a thumb. While the thumb is dragged
/// the value follows it and outside updates wait; the release reports the value chosen.
class SeekBar : public QWidget {
    Q_OBJECT
public:
    explicit SeekBar(QWidget* parent = nullptr);

    /// Sets the range 0 .. `maximum` (at least 0) and clamps the value into it.
    void setMaximum(qint64 maximum);
    qint64 maximum() const { return m_maximum; }
    /// Ignored while the thumb is held.
    void setValue(qint64 value);
    qint64 value() const { return m_value; }
    bool isDragging() const { return m_dragging; }

    /// The value at `x` pixels from the left edge.
    qint64 valueAt(double x) const;
    /// The thumb's centre for the current value.
    QPointF thumbCentre() const;

signals:
    /// The thumb moved under the pointer.
    void dragged(qint64 value);
    /// The thumb was let go at `value`.
    void released(qint64 value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double thumbRadius() const;
    double halo() const;

    qint64 m_maximum = 0;
    qint64 m_value = 0;
    bool m_dragging = false;
};
