#include "cards/card_picture.h"

#include "images/image_cache.h"
#include "images/net_image_painter.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Painting happens on the interface thread only, one row at a time.
NetImagePainter* g_pictures = nullptr;
QModelIndex g_index;
QWidget* g_widget = nullptr;

// The pictures each widget has drawn, held while it lives so that the cache never lets a shown
// one go; a widget that has drawn many lets go of them all and keeps those it draws next.
constexpr int kHeldPerWidget = 32;
QHash<QWidget*, QHash<QString, QImage>> g_held;

void hold(QWidget* widget, const QString& url, const ImageShape& shape, const QImage& image) {
    const QString key =
        QStringLiteral("%1|%2x%3").arg(url).arg(shape.pixels.width()).arg(shape.pixels.height());
    auto it = g_held.find(widget);
    if (it == g_held.end()) {
        it = g_held.insert(widget, {});
        QObject::connect(widget, &QObject::destroyed, [widget] { g_held.remove(widget); });
    }
    if (it->size() >= kHeldPerWidget && !it->contains(key))
        it->clear();
    it->insert(key, image);
}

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

QImage CardPicture::image(const QString& url, const ImageShape& shape) {
    if (url.isEmpty())
        return {};
    if (g_pictures)
        return g_pictures->image(url, g_index, shape);
    if (!g_widget)
        return {};
    ImageCache& cache = ImageCache::instance();
    const QImage image = cache.find(url, shape);
    if (!image.isNull()) {
        hold(g_widget, url, shape, image);
        return image;
    }
    // One listener a widget and picture: a widget repaints often while its picture loads.
    if (!cache.isLoading(url, shape)) {
        QPointer<QWidget> widget(g_widget);
        cache.load(url, shape, g_widget, [widget](const QImage&) {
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
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ImageShape shape;
    shape.pixels = (box.size() * ratio).toSize();
    shape.radius = radius * ratio;
    shape.ratio = ratio;
    const QImage picture = shape.pixels.isEmpty() ? QImage() : image(url, shape);
    if (!picture.isNull()) {
        painter.drawImage(box.topLeft(), picture);
        return;
    }
    NetImagePainter::drawLoading(&painter, box, BoxFit::Cover, radius, g_widget);
}
