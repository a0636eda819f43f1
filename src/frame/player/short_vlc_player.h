#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CommandController;
class MpvPlayer;
class PageHeader;

/// Plays one video stream (MP4 or HLS, http or https only) over the whole area it is given: the
/// cover while the first frame is awaited, the picture with its controls, and a back button at
/// the top left that closes the page.
class ShortVLCPlayer : public QWidget {
    Q_OBJECT
public:
    ShortVLCPlayer(const QString& url, const QString& cover, QWidget* parent = nullptr);
    ~ShortVLCPlayer() override;

    QString url() const { return m_url; }
    QString cover() const { return m_cover; }
    MpvPlayer* player() const { return m_player; }
    CommandController* controller() const { return m_controller; }
    PageHeader* nav() const { return m_nav; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    /// True when this display can make an OpenGL context and show an OpenGL widget, which the
    /// picture needs.
    static bool openGLAvailable();

    QString m_url;
    QString m_cover;
    MpvPlayer* m_player;
    QPointer<CommandController> m_controller;
    PageHeader* m_nav;
};
