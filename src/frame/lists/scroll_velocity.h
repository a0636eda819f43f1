#pragma once

#include <QElapsedTimer>
#include <QObject>

class QAbstractScrollArea;
class QWidget;

/// How fast a scroll area moves, from the changes of its scroll bars; used to hold back picture
/// loads of rows that fly past.
class ScrollVelocity : public QObject {
    Q_OBJECT
public:
    /// The tracker of `area`, made at the first ask and owned by the area.
    static ScrollVelocity* of(QAbstractScrollArea* area);
    /// The tracker of the nearest scroll area around `widget`; null when there is none.
    static ScrollVelocity* around(const QWidget* widget);

    /// Pixels per second of the latest movement; 0 once the area has been still for a while.
    double speed() const;
    /// True while the area moves faster than loads should start: more than the longest side of
    /// its screen, in device pixels, per second.
    bool tooFastForLoads() const;

private:
    explicit ScrollVelocity(QAbstractScrollArea* area);
    void moved(int value, int* last);

    QAbstractScrollArea* m_area;
    QElapsedTimer m_clock;
    int m_lastV = 0;
    int m_lastH = 0;
    qint64 m_lastAt = -1;
    double m_speed = 0;
};
