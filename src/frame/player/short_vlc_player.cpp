#include "player/short_vlc_player.h"

#include "overlays/local_png.h"
#include "page/page_header.h"
#include "player/command_controller.h"
#include "player/mpv_player.h"
#include "player/video_surface.h"
#include "routing/go_split_routers.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <mpv/client.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QTimer>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

ShortVLCPlayer::ShortVLCPlayer(const QString& url, const QString& cover, QWidget* parent)
    : QWidget(parent), m_url(url), m_cover(cover), m_player(new MpvPlayer(this)),
      m_controller(new CommandController(m_player, cover, nullptr, this)),
      m_nav(new PageHeader(this)) {
    auto* back = new TapBox([this] { Utils::splitPopView(this); });
    back->setFixedSize(wi(40), wi(40));
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new LocalPNG(QStringLiteral("ov_nav_back_w"), w(17), w(17), BoxFit::Contain), 0,
                   Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    m_nav->setLeading(back);
    m_nav->setBackground(Qt::transparent);
    m_nav->setLineColor(std::nullopt);
    m_nav->raise();
    // The surface needs the widget tree in place; the media opens once its renderer exists.
    QTimer::singleShot(0, this, &ShortVLCPlayer::start);
}

ShortVLCPlayer::~ShortVLCPlayer() {
    // The renderer goes first, with its GL context current, then the player it draws.
    delete m_controller;
    delete m_player;
}

bool ShortVLCPlayer::openGLAvailable() {
    // Asked once: the display does not change during the run.
    static const bool available = [] {
        // The headless platforms cannot put an OpenGL widget into a window even where they make
        // a context (the offscreen one does on an X display), and drawing one crashes.
        const QString platform = QGuiApplication::platformName();
        for (const char* headless : {"offscreen", "minimal", "linuxfb", "vnc"})
            if (platform == QLatin1String(headless))
                return false;
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

void ShortVLCPlayer::start() {
    if (!m_player->handle()) {
        // Without libmpv there is nothing to draw: no OpenGL surface is made, and the refusal
        // of the address brings up the error view.
        m_player->open(m_url);
        return;
    }
    if (!openGLAvailable()) {
        // A display without OpenGL cannot show the picture, and a surface that cannot make its
        // context brings the window down when it is drawn: the error view stands instead.
        QMetaObject::invokeMethod(
            m_player, [player = m_player] { emit player->errorOccurred(MPV_ERROR_UNSUPPORTED); },
            Qt::QueuedConnection);
        return;
    }
    auto* surface = new VideoSurface(m_player);
    connect(
        surface, &VideoSurface::ready, m_player, [this] { m_player->open(m_url); },
        Qt::SingleShotConnection);
    m_controller->setSurface(surface);
    m_controller->setFocus();
}

void ShortVLCPlayer::resizeEvent(QResizeEvent*) {
    m_controller->setGeometry(rect());
    const int navHeight = int(std::lround(StyleTheme::navHegiht()));
    m_nav->setGeometry(0, 0, width(), navHeight);
    m_nav->raise();
}
