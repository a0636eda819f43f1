#pragma once

#include <QRectF>
#include <QString>

class QPainter;

/// Where a card shows a network picture. One place, so that the drawing of fetched pictures
/// replaces the flat box without touching the cards.
class CardPicture {
public:
    static void paint(QPainter& painter, const QRectF& box, const QString& url, double radius);
};
