#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class MpvPlayer;
class PlayerControls;
class PlayerVeil;
class TapBox;
class Spinner;
class VideoSurface;

/// What a player shows over (or instead of) its picture: the loading view until the first frame,
/// then the buffering spinner, the completed view with its replay button, the error view, or
/// the controls, which hide a while after the first frame and come back for a while on a tap.
class CommandController : public QWidget {
    Q_OBJECT
public:
    /// The layer on top.
    enum class View { Loading, Buffering, Completed, Error, Controls };

    /// `surface` may come later through `setSurface`; the loading view stands until then.
    CommandController(MpvPlayer* player, const QString& cover, VideoSurface* surface = nullptr,
                      QWidget* parent = nullptr);
    ~CommandController() override;

    /// Takes the video surface (and ownership of it) and lays it under the layers.
    void setSurface(VideoSurface* surface);
    VideoSurface* surface() const;

    /// How long the controls stay after the first frame and after a tap.
    void setHideDelay(int ms) { m_hideDelayMs = ms; }
    int hideDelay() const { return m_hideDelayMs; }
    static constexpr int kHideDelayMs = 5000;

    /// The speeds of the speed list, in order: text and rate.
    static const QList<QPair<QString, double>>& speedTable();
    /// Minutes and seconds within the hour, two digits each: "01:05".
    static QString timeText(qint64 ms);
    /// The text of the error view.
    static QString errorText();

    View view() const { return m_view; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool completed() const { return m_completed; }
    bool error() const { return m_error; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool hideCycleFree() const { return m_hideCycleFree; }
    bool firstFramePending() const { return m_firstFramePending; }
    bool speedListHidden() const { return m_speedListHidden; }
    double currentSpeed() const { return m_speed; }
    PlayerControls* controls() const { return m_controls; }
    TapBox* replayButton() const { return m_replay; }

    /// A tap on the layer that no control took: shows the controls for one hide delay.
    void tapLayer();
    /// Picks a speed of the list; the current one does nothing.
    void chooseSpeed(double rate);
    /// Shows or hides the speed list.
    void toggleSpeedList();
    /// Plays the video again from its start.
    void replay();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void subscribe();
    void frameChanged();
    void refresh();
    void place();

    QPointer<MpvPlayer> m_player;
    QString m_cover;
    QPointer<VideoSurface> m_surface;
    PlayerVeil* m_loading;
    Spinner* m_bufferingSpinner;
    PlayerVeil* m_completedView;
    TapBox* m_replay;
    PlayerVeil* m_errorView;
    PlayerControls* m_controls;
    QList<QMetaObject::Connection> m_subscriptions;

    View m_view = View::Loading;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_completed = false;
    bool m_error = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_controlsVisible = true;
    bool m_hideCycleFree = true;
    bool m_firstFramePending = true;
    bool m_speedListHidden = true;
    double m_speed = 1.0;
    int m_hideDelayMs = kHideDelayMs;
    bool m_pressed = false;
};
