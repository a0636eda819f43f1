#pragma once

#include <QPainterPath>
#include <QSizeF>

/// The shape of the selection marker on a withdrawal account's card: a half-lens, flat along the
/// right edge of its box and bulging leftwards to touch the box's left edge at half height.
class MyClipper {
public:
    /// From (w, 0) straight down to (w, h), then a quadratic curve back to (w, 0) with its
    /// control point at (-w, h / 2).
    static QPainterPath getClip(const QSizeF& size);
    /// The shape follows the box, so it is cut again on every paint.
    static bool shouldReclip() { return true; }
};
