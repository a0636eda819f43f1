#pragma once

#include "model/json.h"

#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

/// The round avatar of a user map, with its frame picture over it; a tap opens the user's
/// public centre, or hands that action to `fn` to decide.
class UserThumb : public QWidget {
    Q_OBJECT
public:
    using Decide = std::function<void(const std::function<void()>& jumpCenterPage)>;

    UserThumb(const Json& user, int bsize, Decide fn = {}, QWidget* parent = nullptr);

    bool hasFrame() const { return !m_frame.isEmpty(); }
    /// Opens "/mineotherusercenter/" + aff; nothing for aff 0.
    void jumpCenterPage();
    /// What a tap does.
    void tap();

    /// Draws the thumb of `user` into `box`: the round avatar of `Utils::getPICURL(user)` and
    /// the frame picture of "thumb_bg" over it. The painted cards draw their avatars with it.
    static void paint(QPainter& painter, const QRectF& box, const Json& user);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Json m_user;
    QString m_frame;
    Decide m_fn;
};
