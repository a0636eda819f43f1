#include "cards/user_thumb.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/post_card.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

UserThumb::UserThumb(const Json& user, int bsize, Decide fn, QWidget* parent)
    : QWidget(parent), m_user(user), m_frame(CardFields::text(user, "thumb_bg")),
      m_fn(std::move(fn)) {
    setFixedSize(DesktopExtension::wi(bsize), DesktopExtension::wi(bsize));
    setCursor(Qt::PointingHandCursor);
}

void UserThumb::jumpCenterPage() {
    const QString route = PostCard::userRoute(m_user);
    if (!route.isEmpty() && Utils::hooks().jumpRoute)
        Utils::hooks().jumpRoute(this, route);
}

void UserThumb::tap() {
    QPointer<UserThumb> self(this);
    auto action = [self] {
        if (self)
            self->jumpCenterPage();
    };
    if (m_fn)
        m_fn(action);
    else
        action();
}

void UserThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CardPicture::ForWidget pictures(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = DesktopExtension::w(4);
    const QRectF round = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    CardPicture::paint(p, round, Utils::getPICURL(m_user), round.width() / 2);
    if (!m_frame.isEmpty()) {
        // The frame picture is mostly transparent: until it is drawn, a ring stands for it.
        p.setPen(QPen(QColor::fromRgba(StyleTheme::yellow206Color), inset * 0.75));
        p.drawEllipse(QRectF(rect()).adjusted(inset / 2, inset / 2, -inset / 2, -inset / 2));
    }
}

void UserThumb::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
