#pragma once

#include "model/json.h"

#include <QWidget>

#include <functional>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Json m_user;
    QString m_frame;
    Decide m_fn;
};
