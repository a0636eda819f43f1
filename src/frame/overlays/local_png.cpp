#include "overlays/local_png.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcAssets, "vexa.frame.assets")

LocalPNG::LocalPNG(const QString& name, double width, double height, BoxFit fit, QWidget* parent)
    : QWidget(parent), m_name(name), m_fit(fit) {
    setAttribute(Qt::WA_TranslucentBackground);
    setBoxSize(width, height);
}

void LocalPNG::setBoxSize(double width, double height) {
    setFixedSize(std::max(0, int(std::lround(width))), std::max(0, int(std::lround(height))));
    update();
}

QString LocalPNG::assetPath(const QString& name) {
    return QStringLiteral(":/assets/images/") + name + QStringLiteral(".png");
}

QImage LocalPNG::image(const QString& name) {
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QImage image(assetPath(name));
    if (image.isNull())
        qCWarning(lcAssets) << "missing asset" << name;
    cache.insert(name, image);
    return image;
}

QRectF LocalPNG::fitRect(const QSizeF& source, const QRectF& box, BoxFit fit) {
    if (source.isEmpty() || box.isEmpty())
        return {};
    const double sx = box.width() / source.width();
    const double sy = box.height() / source.height();
    double scale = 1.0;
    switch (fit) {
    case BoxFit::Fill:
        return box;
    case BoxFit::Contain:
        scale = std::min(sx, sy);
        break;
    case BoxFit::Cover:
        scale = std::max(sx, sy);
        break;
    case BoxFit::FitWidth:
        scale = sx;
        break;
    case BoxFit::FitHeight:
        scale = sy;
        break;
    case BoxFit::None:
        scale = 1.0;
        break;
    case BoxFit::ScaleDown:
        scale = std::min(1.0, std::min(sx, sy));
        break;
    }
    const QSizeF size = source * scale;
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

void LocalPNG::paintEvent(QPaintEvent*) {
    const QImage img = image(m_name);
    if (img.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(fitRect(img.size(), rect(), m_fit), img);
}
