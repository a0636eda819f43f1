#include "player/player_veil.h"

#include "images/netimage_tool.h"

#include <QPainter>

PlayerVeil::PlayerVeil(const QString& cover, QWidget* centre, QWidget* parent)
    : QWidget(parent), m_cover(new NetImageTool(cover, 0, 0, BoxFit::Contain, 0, this)),
      m_veil(new QWidget(this)), m_centre(centre) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_veil->setAttribute(Qt::WA_TransparentForMouseEvents);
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
}

void PlayerVeil::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void PlayerVeil::resizeEvent(QResizeEvent*) {
    m_cover->setGeometry(rect());
    m_veil->setGeometry(rect());
    if (m_centre) {
        const QSize size = m_centre->sizeHint().expandedTo(m_centre->minimumSize());
        m_centre->resize(size);
        m_centre->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    }
}
