/*
 * Chooses the one view that lies over a video and turns taps and keys into player calls. Signals
 * from the player and the surface are copied into fields, and `refresh` then derives the view from
 * those fields and pushes the whole state into the child widgets. Requests to the player change no
 * playback field here; the result comes back later as a signal. Two one-shot timers, one for the
 * first frame and one for a tap, share `m_hideCycleFree` to settle which of them may hide the
 * controls.
 */
#include "player/command_controller.h"

#include "overlays/local_png.h"
#include "player/mpv_player.h"
#include "player/player_controls.h"
#include "player/player_veil.h"
#include "player/video_surface.h"
#include "theme/desktop_extension.h"
#include "theme/text_style.h"
#include "widgets/spinner.h"
#include "widgets/tap_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;

namespace {

// The step of one Left or Right key press.
constexpr qint64 kKeySeekMs = 5000;

Spinner* loadingSpinner() {
    return new Spinner(Qt::white, QColor(0xBD, 0xBD, 0xBD), 50, DesktopExtension::w(1));
}

QWidget* errorSign() {
    auto* column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new LocalPNG(QStringLiteral("ov_player_error"), 36, 36), 0, Qt::AlignHCenter);
    auto* text = new QLabel(CommandController::errorText());
    text->setTextFormat(Qt::PlainText);
    TextStyle style;
    style.fontSize = 12;
    style.weight = 700;
    style.color = Qt::white;
    style.applyTo(text);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    return column;
}

} // namespace

// The completed view is built in the body because it wraps `m_replay`, which has to exist first.
// The player may be null, so each use of it is guarded.
CommandController::CommandController(MpvPlayer* player, const QString& cover, VideoSurface* surface,
                                     QWidget* parent)
    : QWidget(parent), m_player(player), m_cover(cover),
      m_loading(new PlayerVeil(cover, loadingSpinner(), this)),
      m_bufferingSpinner(loadingSpinner()), m_replay(new TapBox([this] { replay(); })),
      m_controls(new PlayerControls(speedTable(), this)) {
    setFocusPolicy(Qt::StrongFocus);
    m_bufferingSpinner->setParent(this);
    m_replay->setFixedSize(36, 36);
    auto* replayIcon =
        new LocalPNG(QStringLiteral("ov_player_replay"), 36, 36, BoxFit::Contain, m_replay);
    // Clicks have to fall through the icon to the tap box beneath it, or the replay button would
    // not react over its own picture.
    replayIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_completedView = new PlayerVeil(cover, m_replay, this);
    m_errorView = new PlayerVeil(cover, errorSign(), this);

    connect(m_controls, &PlayerControls::playPauseTapped, this, [this] {
        if (m_player)
            m_player->playOrPause();
    });
    connect(m_controls, &PlayerControls::speedButtonTapped, this,
            &CommandController::toggleSpeedList);
    connect(m_controls, &PlayerControls::speedPicked, this, &CommandController::chooseSpeed);
    // Letting go of the seek bar also resumes a paused video. The seek is sent first, so that
    // playback goes on from the new place.
    connect(m_controls, &PlayerControls::seekReleased, this, [this](qint64 ms) {
        if (!m_player)
            return;
        m_player->seek(ms);
        if (!m_player->playing())
            m_player->play();
    });
    subscribe();
    setSurface(surface);
    // `setSurface` returns early for a null surface, so the first view has to be worked out here.
    refresh();
}

// The player's connections are cut while the fields still exist. QObject would cut them only in
// its own destructor, after the fields that the slots write to are gone.
CommandController::~CommandController() {
    for (const auto& c : std::as_const(m_subscriptions))
        disconnect(c);
}

// Built on the first call and kept for the run, so the reference may be held.
const QList<QPair<QString, double>>& CommandController::speedTable() {
    static const QList<QPair<QString, double>> table = {{QStringLiteral("2.0"), 2.0},
                                                        {QStringLiteral("1.8"), 1.8},
                                                        {QStringLiteral("1.5"), 1.5},
                                                        {QStringLiteral("1.2"), 1.2},
                                                        {QStringLiteral("1.0"), 1.0}};
    return table;
}

// Whole hours are dropped: 3,725,000 ms is 3725 s, which is 62 minutes and 5 seconds, and gives
// "02:05". A negative time gives "00:00".
QString CommandController::timeText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CommandController::errorText() {
    return QStringLiteral("播放失败，反馈给客服！");
}

void CommandController::subscribe() {
    if (!m_player)
        return;
    // Makes a slot that stores the signal's value in one field and refreshes. The field is
    // captured by reference, which holds because it is a member and the slots are cut before it
    // goes.
    const auto store = [this](auto& field) {
        return [this, &field](auto value) {
            field = value;
            refresh();
        };
    };
    m_subscriptions << connect(m_player, &MpvPlayer::playingChanged, this, store(m_playing))
                    << connect(m_player, &MpvPlayer::completedChanged, this, store(m_completed))
                    << connect(m_player, &MpvPlayer::bufferingChanged, this, store(m_buffering))
                    << connect(m_player, &MpvPlayer::positionChanged, this, store(m_position))
                    << connect(m_player, &MpvPlayer::durationChanged, this, store(m_duration))
                    << connect(m_player, &MpvPlayer::errorOccurred, this, [this](int code) {
                           // The flag stays set until a code of 200 arrives; a failing surface
                           // sets the same flag.
                           m_error = code != 200;
                           refresh();
                       });
}

void CommandController::setSurface(VideoSurface* surface) {
    // Passing the current surface again must not connect its signals a second time.
    if (!surface || surface == m_surface)
        return;
    m_surface = surface;
    surface->setParent(this);
    // The surface may arrive after the layers were made, and a new child would otherwise lie on
    // top of them.
    surface->lower();
    surface->setGeometry(rect());
    surface->show();
    connect(surface, &VideoSurface::frameChanged, this, &CommandController::frameChanged);
    connect(surface, &VideoSurface::failed, this, [this] {
        m_error = true;
        refresh();
    });
    refresh();
}

VideoSurface* CommandController::surface() const {
    return m_surface;
}

// The first picture starts the hide timer once; later frames only refresh. With a delay of 5 s and
// a tap 3 s after the first frame, this timer fires at 5 s, finds the cycle taken and leaves the
// controls alone; the tap's own timer hides them at 8 s.
void CommandController::frameChanged() {
    if (m_surface && m_surface->hasFrame() && m_firstFramePending) {
        m_firstFramePending = false;
        QTimer::singleShot(m_hideDelayMs, this, [this] {
            if (!m_hideCycleFree)
                return;
            m_controlsVisible = false;
            refresh();
        });
    }
    refresh();
}

// A tap while an earlier tap's period still runs is ignored and does not extend it. The end of the
// period also closes the speed list and frees the cycle for the next tap.
void CommandController::tapLayer() {
    if (!m_hideCycleFree)
        return;
    m_hideCycleFree = false;
    m_controlsVisible = true;
    refresh();
    QTimer::singleShot(m_hideDelayMs, this, [this] {
        m_controlsVisible = false;
        m_speedListHidden = true;
        m_hideCycleFree = true;
        refresh();
    });
}

void CommandController::chooseSpeed(double rate) {
    // Rates are compared with a tolerance, as they are floating-point. Picking the current speed
    // leaves the list open.
    if (std::abs(rate - m_speed) < 1e-6)
        return;
    m_speed = rate;
    m_speedListHidden = true;
    if (m_player)
        m_player->setRate(rate);
    refresh();
}

void CommandController::toggleSpeedList() {
    m_speedListHidden = !m_speedListHidden;
    refresh();
}

// The completed view is not closed here; it goes once the player reports that it is no longer at
// the end.
void CommandController::replay() {
    if (m_player)
        m_player->next();
}

// Must run after a change to any field it reads, as the widgets hold only what it last gave them.
// Buffering outranks completed, and completed outranks error. Before the first frame, buffering
// alone still shows the loading view.
void CommandController::refresh() {
    const bool picture = m_surface && m_surface->hasFrame();
    View view = View::Loading;
    if (m_surface && (picture || m_completed || m_error)) {
        if (m_buffering)
            view = View::Buffering;
        else if (m_completed)
            view = View::Completed;
        else if (m_error)
            view = View::Error;
        else
            view = View::Controls;
    } else if (!m_surface && m_error) {
        // The player could not start, so no surface will come.
        view = View::Error;
    }
    m_view = view;
    m_loading->setVisible(view == View::Loading);
    m_bufferingSpinner->setVisible(view == View::Buffering);
    m_completedView->setVisible(view == View::Completed);
    m_errorView->setVisible(view == View::Error);
    m_controls->setVisible(view == View::Controls);
    m_controls->setPlaying(m_playing);
    m_controls->setDuration(m_duration);
    // The inner maximum keeps the upper bound from falling below the lower one, which `std::clamp`
    // requires. A position of 60,040 in a video of 60,000 shows as 60,000, and while the duration
    // is 0 the position shows as 0.
    m_controls->setPosition(std::clamp<qint64>(m_position, 0, std::max<qint64>(0, m_duration)));
    m_controls->setSpeed(m_speed);
    m_controls->setSpeedListHidden(m_speedListHidden);
    m_controls->setShown(m_controlsVisible);
    update();
}

// The layers are in no layout, so they follow the size of the widget only through this call. The
// spinner keeps its own size and is centred.
void CommandController::place() {
    if (m_surface)
        m_surface->setGeometry(rect());
    for (QWidget* layer : {static_cast<QWidget*>(m_loading), static_cast<QWidget*>(m_completedView),
                           static_cast<QWidget*>(m_errorView), static_cast<QWidget*>(m_controls)})
        layer->setGeometry(rect());
    m_bufferingSpinner->move((width() - m_bufferingSpinner->width()) / 2,
                             (height() - m_bufferingSpinner->height()) / 2);
}

void CommandController::resizeEvent(QResizeEvent*) {
    place();
}

void CommandController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CommandController::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Remembers that the press began here, so that a release without it does not count as a tap.
    // Taking the focus brings the keys to this widget after a click.
    m_pressed = true;
    setFocus(Qt::MouseFocusReason);
}

void CommandController::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    // A release outside the widget cancels the tap, and in the other views a tap does nothing.
    if (m_view == View::Controls && rect().contains(event->position().toPoint()))
        tapLayer();
}

void CommandController::keyPressEvent(QKeyEvent* event) {
    if (!m_player) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        m_player->playOrPause();
        break;
    case Qt::Key_Left:
        m_player->seek(std::max<qint64>(0, m_position - kKeySeekMs));
        break;
    case Qt::Key_Right:
        // With a known duration the target stops at the end: 58,000 of 60,000 goes to 60,000.
        // While the duration is 0 there is no upper limit.
        m_player->seek(m_duration > 0 ? std::min(m_duration, m_position + kKeySeekMs)
                                      : m_position + kKeySeekMs);
        break;
    default:
        // Other keys go to the base class, which leaves them for the parent widgets.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
