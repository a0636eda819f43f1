/*
 * Sends picture drawing to the painter and row that the innermost living Rows object has put in
 * two file-level variables, or to the placeholder box when no painter is set.
 */
#include "views/card_picture.h"

#include "util/net_image_painter.h"

namespace {

// Painting happens on the interface thread only, one row at a time.
NetImagePainter* g_pictures = nullptr;
QModelIndex g_index;

} // namespace

CardPicture::Rows::Rows(NetImagePainter* pictures, const QModelIndex& index)
    : m_previous(g_pictures), m_previousIndex(g_index) {
    g_pictures = pictures;
    g_index = index;
}

CardPicture::Rows::~Rows() {
    // Putting back the saved pair lets scopes nest, provided they end in the reverse order of
    // their creation.
    g_pictures = m_previous;
    g_index = m_previousIndex;
}

void CardPicture::paint(QPainter& painter, const QRectF& box, const QString& url, double radius) {
    if (g_pictures)
        g_pictures->paint(&painter, box, url, g_index, BoxFit::Cover, radius);
    else
        NetImagePainter::drawPlaceholder(&painter, box, radius);
}
