#include "player/video_surface.h"

#include "player/mpv_api.h"
#include "player/mpv_player.h"

#include <QOpenGLContext>

#include <utility>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

VideoSurface::VideoSurface(MpvPlayer* player, QWidget* parent)
    : QOpenGLWidget(parent), m_player(player) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (player) {
        // The render context must go before the player does.
        connect(player, &MpvPlayer::aboutToDestroy, this, [this] { freeRenderContext(true); });
        connect(player, &MpvPlayer::videoSizeChanged, this, [this](QSize size) {
            if (size.width() <= 1 || size.height() <= 1)
                setHasFrame(false);
            else
                emit frameChanged();
        });
    }
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_render)
            m_api->render_context_report_swap(m_render);
    });
}

VideoSurface::~VideoSurface() {
    // QOpenGLWidget's destructor destroys the context after this part of the object is gone:
    // its signal must not reach the handler then.
    disconnect(m_contextGone);
    freeRenderContext(false);
}

QSize VideoSurface::frameSize() const {
    return m_hasFrame && m_player ? m_player->videoSize() : QSize();
}

void VideoSurface::initializeGL() {
    if (m_render)
        return;
    if (!m_player || !m_player->handle()) {
        emit failed();
        return;
    }
    m_api = m_player->api();
    // A context that goes away (the widget moved to another window) takes the renderer with it.
    disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                            [this] { freeRenderContext(true); });
    mpv_opengl_init_params gl{procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (m_api->render_context_create(&m_render, m_player->handle(), params) < 0) {
        qCWarning(lcPlayer) << "no OpenGL renderer for the video";
        m_render = nullptr;
        emit failed();
        return;
    }
    // Called on libmpv's threads: the frame is drawn later, on this one.
    m_api->render_context_set_update_callback(
        m_render,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<VideoSurface*>(self), &VideoSurface::onUpdate,
                                      Qt::QueuedConnection);
        },
        this);
    // A renderer made again (the widget moved to another window) gets the video track back:
    // libmpv dropped it with the old renderer.
    if (std::exchange(m_renderFreed, false))
        m_player->reloadVideo();
    emit ready();
}

void VideoSurface::onUpdate() {
    if (!m_render)
        return;
    if (m_api->render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) {
        m_framePending = true;
        update();
    }
}

void VideoSurface::paintGL() {
    if (!m_render)
        return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio),
                       0};
    int flipY = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    m_api->render_context_render(m_render, params);
    if (m_framePending) {
        m_framePending = false;
        const QSize size = m_player ? m_player->videoSize() : QSize();
        if (size.width() > 1 && size.height() > 1)
            setHasFrame(true);
    }
}

void VideoSurface::setHasFrame(bool hasFrame) {
    if (hasFrame == m_hasFrame)
        return;
    m_hasFrame = hasFrame;
    emit frameChanged();
}

void VideoSurface::freeRenderContext(bool notify) {
    if (!m_render)
        return;
    // libmpv releases its GL objects here, so the widget's context has to be current.
    makeCurrent();
    m_api->render_context_set_update_callback(m_render, nullptr, nullptr);
    m_api->render_context_free(m_render);
    m_render = nullptr;
    m_renderFreed = true;
    doneCurrent();
    if (notify)
        setHasFrame(false);
    else
        m_hasFrame = false;
}
