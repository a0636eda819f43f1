#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

/// The reading of a service-chat message as the server sends it: the runs of a text message and
/// the address and shown size of a picture message ("address??w_h"). Plain text in, values out:
/// no widget, so that any text the server sends can be tried on it.
namespace ServiceMessage {

/// One run of a text message: plain, or an address that opens when tapped.
struct Piece {
    QString text;
    bool link = false;
    bool operator==(const Piece&) const = default;
};

/// The runs of a text message, in order, together the whole text: only the parts that form an
/// address are links.
QList<Piece> pieces(const QString& text);

/// The address of a picture message.
QString pictureUrl(const QString& message);

/// The shown size, in design units, of a picture message in an area `areaWidth` units wide in a
/// window `windowHeight` units high: its "w_h" scaled to fit the width, and made smaller again,
/// its proportions kept, to be no higher than the window; 150 x 150 without a usable size.
/// Neither side is ever below one unit.
QSizeF pictureSize(const QString& message, double areaWidth, double windowHeight);

} // namespace ServiceMessage
