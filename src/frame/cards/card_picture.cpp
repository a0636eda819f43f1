#include "cards/card_picture.h"

#include "images/image_cache.h"
#include "images/net_image_painter.h"

#include <QPointer>
#include <QWidget>

namespace {

// Painting happens on the interface thread only, one row at a time.
NetImagePainter* g_pictures = nullptr;
QModelIndex g_index;
QWidget* g_widget = nullptr;

} // namespace

CardPicture::Rows::Rows(NetImagePainter* pictures, const QModelIndex& index)
    : m_previous(g_pictures), m_previousIndex(g_index) {
    g_pictures = pictures;
    g_index = index;
}

CardPicture::Rows::~Rows() {
    g_pictures = m_previous;
    g_index = m_previousIndex;
}

CardPicture::ForWidget::ForWidget(QWidget* widget) : m_previous(g_widget) {
    g_widget = widget;
}

CardPicture::ForWidget::~ForWidget() {
    g_widget = m_previous;
}

QImage CardPicture::image(const QString& url) {
    if (url.isEmpty())
        return {};
    if (g_pictures)
        return g_pictures->image(url, g_index);
    if (!g_widget)
        return {};
    ImageCache& cache = ImageCache::instance();
    const QImage image = cache.find(url);
    if (!image.isNull())
        return image;
    if (!cache.isLoading(url)) {
        QPointer<QWidget> widget(g_widget);
        cache.load(url, g_widget, [widget](const QImage&) {
            if (widget)
                widget->update();
        });
    }
    return {};
}

void CardPicture::paint(QPainter& painter, const QRectF& box, const QString& url, double radius) {
    if (g_pictures) {
        g_pictures->paint(&painter, box, url, g_index, BoxFit::Cover, radius);
        return;
    }
    if (url.isEmpty()) {
        NetImagePainter::drawPlaceholder(&painter, box, radius);
        return;
    }
    const QImage picture = image(url);
    if (!picture.isNull()) {
        NetImagePainter::drawPicture(&painter, box, picture, BoxFit::Cover, radius);
        return;
    }
    NetImagePainter::drawLoading(&painter, box, BoxFit::Cover, radius, g_widget);
}
