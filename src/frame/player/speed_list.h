#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;

/// The player's list of playback speeds: one entry per speed, the current one marked by colour.
class SpeedList : public QWidget {
    Q_OBJECT
public:
    /// `speeds`: each entry's text and rate, in the order shown.
    SpeedList(const QList<QPair<QString, double>>& speeds, double current,
              QWidget* parent = nullptr);

    void setCurrent(double rate);
    double current() const { return m_current; }
    /// The entry labels, in order.
    QList<QLabel*> labels() const { return m_labels; }

    /// The current entry's colour.
    static constexpr QRgb kCurrentColor = 0xFFE86261;

signals:
    /// An entry was tapped.
    void picked(double rate);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPair<QString, double>> m_speeds;
    QList<QLabel*> m_labels;
    double m_current;
};
