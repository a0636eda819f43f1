/*
 * Reads the object's index from the character format and passes it on to the stored size or draw
 * function.
 */
#include "html_body/html_body_handler.h"

#include "html_body/html_body_builder.h"

#include <QTextDocument>

QSizeF HtmlBodyHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    // The width is -1 while the document has none set.
    return m_size(format.property(HtmlBodyBuilder::kObjectIndex).toInt(), doc->textWidth());
}

void HtmlBodyHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                 const QTextFormat& format) {
    m_draw(painter, rect, format.property(HtmlBodyBuilder::kObjectIndex).toInt());
}
