#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

class LocalPNG;
class QGraphicsOpacityEffect;
class QLabel;
class SeekBar;
class SpeedList;
class TapBox;

/// The controls over a playing video. Visible: the play or pause sign in the middle, a tap area
/// that toggles playback, and along the bottom a gradient under the times, the seek bar and the
/// speed button, with the speed list above it when open. Hidden: only a thin progress line along
/// the bottom edge. The two forms cross-fade. Taps that no control takes are left to the parent.
class PlayerControls : public QWidget {
    Q_OBJECT
public:
    /// `speeds`: the speed list's entries in order.
    PlayerControls(const QList<QPair<QString, double>>& speeds, QWidget* parent = nullptr);

    void setPlaying(bool playing);
    void setPosition(qint64 ms);
    void setDuration(qint64 ms);
    void setSpeed(double rate);
    void setSpeedListHidden(bool hidden);
    /// Fades to the visible or the hidden form.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    /// 1 when the visible form is fully shown, 0 when the hidden form is.
    double fade() const { return m_fade; }
    /// The played part of the hidden form's line, 0 to 1.
    double playedFraction() const;

    /// The length of the cross-fade.
    static constexpr int kFadeMs = 500;

    SeekBar* seekBar() const { return m_seekBar; }
    SpeedList* speedList() const { return m_speedList; }
    TapBox* speedButton() const { return m_speedButton; }
    TapBox* tapArea() const { return m_tapArea; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* durationLabel() const { return m_durationLabel; }
    QLabel* speedLabel() const { return m_speedLabel; }
    /// The asset of the sign in the middle.
    QString centreIcon() const;

signals:
    void playPauseTapped();
    void speedButtonTapped();
    void speedPicked(double rate);
    /// The seek bar was let go at `ms`.
    void seekReleased(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void showPosition(qint64 ms);

    QWidget* m_visibleForm;
    QGraphicsOpacityEffect* m_opacity;
    LocalPNG* m_centre;
    TapBox* m_tapArea;
    QWidget* m_row;
    QLabel* m_positionLabel;
    SeekBar* m_seekBar;
    QLabel* m_durationLabel;
    TapBox* m_speedButton;
    QLabel* m_speedLabel;
    SpeedList* m_speedList;
    QVariantAnimation m_fadeAnimation;
    bool m_playing = false;
    bool m_shown = true;
    double m_fade = 1.0;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};
