#pragma once

#include <QModelIndex>
#include <QRectF>
#include <QString>

class NetImagePainter;
class QPainter;

/// Where a card shows a network picture. In a list the row's picture painter draws it (loading
/// it when needed); elsewhere the placeholder box stands in.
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

    static void paint(QPainter& painter, const QRectF& box, const QString& url, double radius);
};
