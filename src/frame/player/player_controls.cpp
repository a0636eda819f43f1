/*
 * Lays the controls of a playing video over the picture and cross-fades them with a thin progress
 * line. Position, duration and rate come in through the setters and go on to the seek bar, the
 * speed list and the labels, while taps, seeks and speed choices leave as signals for the owner to
 * act on. One fade value ties the two forms together: the animation writes it, the opacity effect
 * applies it to the child widgets, and the paint code uses it for the gradient and the line. Apart
 * from the bottom row, children are positioned by hand on each resize.
 */
#include "player/player_controls.h"

#include "overlays/local_png.h"
#include "player/command_controller.h"
#include "player/seek_bar.h"
#include "player/speed_list.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr int kGradientHeight = 80;
constexpr int kRowBottom = 30;
// QRgb keeps alpha in its top byte: 0xB2 is 178 of 255, about 70 % opaque. Both colours therefore
// go through `fromRgba`, since `fromRgb` would drop the alpha.
constexpr QRgb kGradientBottom = 0xB2000000;
constexpr QRgb kPlayedLine = 0xB2F64A52;

QLabel* whiteText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    TextStyle style;
    style.fontSize = 14;
    style.color = Qt::white;
    style.applyTo(label);
    return label;
}

} // namespace

// Members are initialised in the order the header declares them, and later ones take earlier ones
// as parent: the row before its labels, the speed button before its label. Reordering the fields
// would pass on pointers that are not yet set.
PlayerControls::PlayerControls(const QList<QPair<QString, double>>& speeds, QWidget* parent)
    : QWidget(parent), m_visibleForm(new QWidget(this)),
      m_opacity(new QGraphicsOpacityEffect(m_visibleForm)),
      m_centre(
          new LocalPNG(QStringLiteral("ov_player_play"), 36, 36, BoxFit::Contain, m_visibleForm)),
      m_tapArea(new TapBox([this] { emit playPauseTapped(); }, m_visibleForm)),
      m_row(new QWidget(m_visibleForm)), m_positionLabel(whiteText(m_row)),
      m_seekBar(new SeekBar(m_row)), m_durationLabel(whiteText(m_row)),
      m_speedButton(new TapBox([this] { emit speedButtonTapped(); }, m_row)),
      m_speedLabel(whiteText(m_speedButton)),
      m_speedList(new SpeedList(speeds, 1.0, m_visibleForm)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_visibleForm->setAttribute(Qt::WA_TranslucentBackground);
    m_opacity->setOpacity(1.0);
    m_visibleForm->setGraphicsEffect(m_opacity);
    m_centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tapArea->setCursor(Qt::ArrowCursor);

    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_positionLabel);
    row->addWidget(m_seekBar, 1);
    row->addWidget(m_durationLabel);
    row->addSpacing(wi(13));
    m_speedButton->setFixedSize(50, 40);
    m_speedLabel->setGeometry(5, 5, 40, 30);
    m_speedLabel->setAlignment(Qt::AlignCenter);
    m_speedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_speedButton);
    m_speedList->hide();

    // A drag moves only the time label; the seek is announced once, on release.
    connect(m_seekBar, &SeekBar::dragged, this, &PlayerControls::showPosition);
    connect(m_seekBar, &SeekBar::released, this, [this](qint64 ms) {
        showPosition(ms);
        emit seekReleased(ms);
    });
    connect(m_speedList, &SpeedList::picked, this, &PlayerControls::speedPicked);

    m_fadeAnimation.setDuration(kFadeMs);
    // The value is kept as well as applied, because an interrupted fade starts again from it. The
    // repaint is needed for the gradient and the line, which this widget draws itself, outside the
    // opacity effect.
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toDouble();
        m_opacity->setOpacity(m_fade);
        update();
    });

    setSpeed(1.0);
    setPosition(0);
    setDuration(0);
}

QString PlayerControls::centreIcon() const {
    return m_centre->name();
}

// Swaps the sign for a new widget. No layout manages it, so it takes over the old one's geometry
// before that is deleted; it would otherwise stack above the tap area, and a child added to a
// visible parent stays hidden until shown.
void PlayerControls::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    auto* icon =
        new LocalPNG(playing ? QStringLiteral("ov_player_pause") : QStringLiteral("ov_player_play"),
                     36, 36, BoxFit::Contain, m_visibleForm);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(m_centre->geometry());
    icon->stackUnder(m_tapArea);
    icon->show();
    delete m_centre;
    m_centre = icon;
}

// The label shows the bar's clamped value, so 65000 ms in a video of 60000 ms reads as 60000.
// During a drag the bar and label stay with the pointer, but the stored position still advances
// and so does the hidden form's line.
void PlayerControls::setPosition(qint64 ms) {
    m_position = std::max<qint64>(0, ms);
    m_seekBar->setValue(m_position);
    if (!m_seekBar->isDragging())
        showPosition(m_seekBar->value());
    update();
}

// Lowering the maximum can pull the bar's value down, so the label is refreshed too. Raising it
// later does not bring the old value back; the next `setPosition` does.
void PlayerControls::setDuration(qint64 ms) {
    m_duration = std::max<qint64>(0, ms);
    m_seekBar->setMaximum(m_duration);
    m_durationLabel->setText(CommandController::timeText(m_duration));
    if (!m_seekBar->isDragging())
        showPosition(m_seekBar->value());
    update();
}

void PlayerControls::showPosition(qint64 ms) {
    m_positionLabel->setText(CommandController::timeText(ms));
}

void PlayerControls::setSpeed(double rate) {
    m_speedLabel->setText(QString::number(rate, 'f', 1) + QStringLiteral(" X"));
    m_speedList->setCurrent(rate);
}

void PlayerControls::setSpeedListHidden(bool hidden) {
    m_speedList->setVisible(!hidden);
    if (!hidden)
        m_speedList->raise();
}

void PlayerControls::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Only the visible form takes taps; a fading one lets them through to the layer.
    m_visibleForm->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    // Turning round in mid-fade continues from the present opacity: a hide stopped at 0.4 goes
    // from 0.4 to 1, again over the full duration.
    m_fadeAnimation.stop();
    m_fadeAnimation.setStartValue(m_fade);
    m_fadeAnimation.setEndValue(shown ? 1.0 : 0.0);
    m_fadeAnimation.start();
}

// A duration of zero is replaced by 1 to avoid dividing by zero. 30000 ms of 120000 gives 0.25,
// and a position past the end is clamped to 1.
double PlayerControls::playedFraction() const {
    const double total = m_duration == 0 ? 1.0 : double(m_duration);
    return std::clamp(double(m_position) / total, 0.0, 1.0);
}

void PlayerControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    if (m_fade > 0) {
        painter.setOpacity(m_fade);
        QLinearGradient shade(0, height(), 0, height() - kGradientHeight);
        shade.setColorAt(0, QColor::fromRgba(kGradientBottom));
        shade.setColorAt(1, Qt::transparent);
        painter.fillRect(QRect(0, height() - kGradientHeight, width(), kGradientHeight), shade);
    }
    if (m_fade < 1) {
        painter.setOpacity(1.0 - m_fade);
        const double line = w(4);
        const QRectF track(0, height() - line, width(), line);
        QColor rest(Qt::white);
        rest.setAlphaF(0.24);
        painter.fillRect(track, rest);
        painter.fillRect(QRectF(0, track.top(), width() * playedFraction(), line),
                         QColor::fromRgba(kPlayedLine));
    }
}

void PlayerControls::resizeEvent(QResizeEvent*) {
    place();
}

void PlayerControls::place() {
    m_visibleForm->setGeometry(rect());
    // The tap area leaves out the header's height at the top and the gradient at the bottom: with
    // a height of 600 and a header of 60 it is 460 high. The row, 40 high and 30 above the edge,
    // begins 70 from the bottom, within the gradient's 80.
    const int top = int(std::lround(StyleTheme::navHegiht()));
    m_tapArea->setGeometry(0, top, width(), std::max(0, height() - kGradientHeight - top));
    m_centre->move((width() - m_centre->width()) / 2, (height() - m_centre->height()) / 2);
    const int side = wi(13);
    const int rowHeight = m_speedButton->height();
    m_row->setGeometry(side, height() - kRowBottom - rowHeight, std::max(0, width() - 2 * side),
                       rowHeight);
    // The list is anchored by its right and bottom edges, so its size must be settled before the
    // move.
    m_speedList->adjustSize();
    m_speedList->move(width() - wi(4) - m_speedList->width(),
                      height() - wi(65) - m_speedList->height());
    m_centre->stackUnder(m_tapArea);
}
