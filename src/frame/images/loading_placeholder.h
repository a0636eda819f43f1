#pragma once

#include "overlays/local_png.h"

#include <QRect>
#include <QRectF>

class QPainter;
class QWidget;

/// What a network picture shows while it loads: a spinner for the fit contain, a shimmer (a
/// light band sweeping left to right over the grey box every 1500 ms) for every other fit. The
/// network picture view, the painted list rows and the cards all draw it from here, on one
/// clock, so that placeholders side by side move together.
namespace LoadingPlaceholder {

/// `box` filled with `color`, with corners of `radius`.
void fillBox(QPainter& painter, const QRectF& box, const QColor& color, double radius);
/// Milliseconds on the clock of every placeholder.
qint64 now();

/// Draws the placeholder for `fit` into `box`, with corners of `radius`, at the time `now`.
void paint(QPainter& painter, const QRectF& box, BoxFit fit, double radius, qint64 now);
void paintShimmer(QPainter& painter, const QRectF& box, double radius, qint64 now);
void paintSpinner(QPainter& painter, const QRectF& area, qint64 now);

/// Asks for `rect` of `widget` to be drawn again at the next animation frame. A placeholder
/// that is drawn asks again, so the animation runs exactly while placeholders are being drawn
/// and stops by itself for pictures that arrived and for rows scrolled away.
void animate(QWidget* widget, const QRect& rect);

} // namespace LoadingPlaceholder
