/*
 * Draws a user's round avatar with an optional frame over it and opens the user's page on a click.
 * The static paint() needs no widget, so other painters can use it; paintEvent() calls it with the
 * stored user. A click runs from mouseReleaseEvent() through tap() to jumpCenterPage(), unless
 * m_fn withholds the last step.
 */
#include "cards/user_thumb.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/post_card.h"
#include "overlays/local_png.h"
#include "theme/desktop_extension.h"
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
    if (!route.isEmpty())
        Utils::hooks().jumpRoute(this, route);
}

void UserThumb::tap() {
    // m_fn may keep the action and run it later; if the thumb is gone by then, the action does
    // nothing.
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

void UserThumb::paint(QPainter& p, const QRectF& box, const Json& user) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The round avatar is 8 units smaller than the box, centred.
    const double inset = DesktopExtension::w(4);
    // A box 38 units wide gives an avatar 30 wide with a radius of 15, a full circle.
    const QRectF round = box.adjusted(inset, inset, -inset, -inset);
    CardPicture::paint(p, round, Utils::getPICURL(user), round.width() / 2);
    // The frame goes over it, square, at its own size (no larger than the box), centred. It is
    // mostly transparent, so nothing stands in for it while it loads.
    const QString frame = CardFields::text(user, "thumb_bg");
    if (!frame.isEmpty()) {
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        ImageShape shape;
        // Asked for in device pixels: a box of 38 at ratio 2 needs 76.
        shape.pixels = (box.size() * ratio).toSize();
        shape.fit = BoxFit::ScaleDown;
        shape.ratio = ratio;
        const QImage picture = CardPicture::image(frame, shape);
        if (!picture.isNull()) {
            const QSizeF own = QSizeF(picture.size()) / picture.devicePixelRatio();
            p.drawImage(LocalPNG::fitRect(own, box, BoxFit::ScaleDown), picture);
        }
    }
    p.restore();
}

void UserThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CardPicture::ForWidget pictures(this);
    paint(p, QRectF(rect()), m_user);
}

void UserThumb::mouseReleaseEvent(QMouseEvent* event) {
    // Qt also delivers the release when the pointer has left the widget, so dragging off cancels
    // the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
