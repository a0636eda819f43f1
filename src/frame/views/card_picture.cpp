#include "views/card_picture.h"

#include "util/style_theme.h"

#include <QPainter>
#include <QPainterPath>

void CardPicture::paint(QPainter& painter, const QRectF& box, const QString& url, double radius) {
    Q_UNUSED(url);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, QColor::fromRgba(StyleTheme::gray204Color));
    painter.restore();
}
