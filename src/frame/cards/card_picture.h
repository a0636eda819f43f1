#pragma once

#include "images/image_request_async.h"

#include <QImage>
#include <QModelIndex>
#include <QRectF>
#include <QString>

class NetImagePainter;
class QPainter;
class QWidget;

/// Where a card shows a network picture. In a list the row's picture painter draws it (loading
/// it when needed); in a widget the picture cache does; the loading placeholder stands in until
/// the picture is there.
class CardPicture {
public:
    /// While it lives, pictures drawn are those of `index` through `pictures`.
    class Rows {
    public:
        Rows(NetImagePainter* pictures, const QModelIndex& index);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;

    private:
        NetImagePainter* m_previous;
        QModelIndex m_previousIndex;
    };

    /// While it lives, pictures drawn outside a list load for `widget`, repainted on arrival.
    class ForWidget {
    public:
        explicit ForWidget(QWidget* widget);
        ~ForWidget();
        ForWidget(const ForWidget&) = delete;
        ForWidget& operator=(const ForWidget&) = delete;

    private:
        QWidget* m_previous;
    };

    /// Draws the picture of `url` into `box` under the fit cover, decoded for the device pixels
    /// of `box`; the loading placeholder until it is there, the grey box for an empty address.
    static void paint(QPainter& painter, const QRectF& box, const QString& url, double radius);
    /// The picture of `url` decoded for `shape` (its own size by default), or a null image while
    /// it loads (the load is started as for `paint`); null for an empty address. A widget holds
    /// the pictures it has drawn for as long as it lives.
    static QImage image(const QString& url, const ImageShape& shape = {});
};
