#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <QSize>

class MpvPlayer;
struct MpvApi;
struct mpv_render_context;

/// The picture of a player: libmpv draws each frame into this widget's framebuffer through its
/// OpenGL render API, so other widgets can be laid over the video.
class VideoSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit VideoSurface(MpvPlayer* player, QWidget* parent = nullptr);
    ~VideoSurface() override;

    /// True once the render context exists; the player may then open its media.
    bool isReady() const { return m_render != nullptr; }
    /// True once a real frame (more than 1 by 1) has been drawn.
    bool hasFrame() const { return m_hasFrame; }
    /// The size of the current video frame; empty without one.
    QSize frameSize() const;

signals:
    /// The render context was created.
    void ready();
    /// No renderer could be made on this widget's OpenGL context: nothing will be shown.
    void failed();
    /// `hasFrame` or the frame's size changed.
    void frameChanged();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void onUpdate();
    /// `notify` is false in the destructor, where nobody may look at this widget any more.
    void freeRenderContext(bool notify);
    void setHasFrame(bool hasFrame);

    QPointer<MpvPlayer> m_player;
    const MpvApi* m_api = nullptr;
    mpv_render_context* m_render = nullptr;
    QMetaObject::Connection m_contextGone;
    bool m_hasFrame = false;
    bool m_framePending = false;
    // The renderer was freed while the player lives on: the next one reloads the video.
    bool m_renderFreed = false;
};
