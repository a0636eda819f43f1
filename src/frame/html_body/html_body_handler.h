/*
 * Connects a text layout to callbacks: the layout asks for the size of an object character or for
 * its painting, and the matching function gets the object's index. The handler itself holds no
 * objects or pictures.
 */
#pragma once

#include <QObject>
#include <QTextObjectInterface>

#include <functional>

/// Sizes and draws a body's objects for its document's layout, through the view's functions.
class HtmlBodyHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using Size = std::function<QSizeF(int index, double available)>;
    using Draw = std::function<void(QPainter* painter, const QRectF& rect, int index)>;

    // Both functions must be set, as they are called without a check.
    HtmlBodyHandler(Size size, Draw draw) : m_size(std::move(size)), m_draw(std::move(draw)) {}

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    Size m_size;
    Draw m_draw;
};
