/*
 * Builds a closed half-lens whose curve reaches x = w/4 - w/2 + w/4 = 0 at half height.
 */
#include "mine/my_clipper.h"

QPainterPath MyClipper::getClip(const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(w, 0);
    path.lineTo(w, h);
    path.quadTo(-w, h / 2, w, 0);
    path.closeSubpath();
    return path;
}
