/*
 * Stacks a still picture, a dark veil and an optional centre view over a black background. The
 * layout runs on each resize and again when the cover reports its image shown, because the
 * picture's proportions decide the cover's box.
 */
#include "player/player_veil.h"

#include "images/netimage_tool.h"

#include <QPainter>

PlayerVeil::PlayerVeil(const QString& cover, QWidget* centre, QWidget* parent)
    : QWidget(parent), m_cover(new NetImageTool(cover, 0, 0, BoxFit::Cover, 0, this)),
      m_veil(new QWidget(this)), m_centre(centre) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The fill uses the palette's Window colour, whose alpha lets the cover show through.
    m_veil->setAutoFillBackground(true);
    QPalette palette = m_veil->palette();
    QColor veil(Qt::black);
    veil.setAlphaF(0.45);
    palette.setColor(QPalette::Window, veil);
    m_veil->setPalette(palette);
    if (centre) {
        centre->setParent(this);
        centre->raise();
    }
    connect(m_cover, &NetImageTool::imageShown, this, &PlayerVeil::place);
}

// A 1600 by 900 picture in a 400 by 400 area becomes 400 by 225, placed at y = 87 after integer
// division.
QRect PlayerVeil::coverBox(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    const QSize fitted = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
                 fitted);
}

void PlayerVeil::place() {
    // The cover's own box takes the picture's proportions, so the cover fit fills it whole: the
    // picture is contained in the area, centred, enlarged or reduced.
    m_cover->setGeometry(coverBox(m_cover->sourceSize(), size()));
    m_veil->setGeometry(rect());
    // The pointer turns null if the view is deleted elsewhere. An invalid size hint is raised to
    // the minimum size.
    if (m_centre) {
        const QSize size = m_centre->sizeHint().expandedTo(m_centre->minimumSize());
        m_centre->resize(size);
        m_centre->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    }
}

void PlayerVeil::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void PlayerVeil::resizeEvent(QResizeEvent*) {
    place();
}
