#pragma once

#include <QPoint>
#include <QScrollArea>

/// A row that scrolls sideways with an ordinary mouse: a wheel turned over it moves the row
/// (a vertical turn as well as a horizontal one) while the row can still move that way, and
/// passes the turn on to what lies behind once the row stands at its end; a drag with the
/// primary button moves the row, and a drag that moved it is no tap on what it started on.
/// Neither bar is shown.
class SidewaysScrollArea : public QScrollArea {
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    /// As `QScrollArea::setWidget`; the row's parts, also those added later, take part in the
    /// drag.
    void setRow(QWidget* row);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool wheelMoves(int delta);

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    int m_pressValue = 0;
    double m_wheelRest = 0;
};
