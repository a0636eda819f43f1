#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

/// How a picture fills the box it is drawn in.
enum class BoxFit { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };

/// A picture of the program's assets: "assets/images/" + name + ".png"; every name begins "ov_".
class LocalPNG : public QWidget {
    Q_OBJECT
public:
    /// `width` and `height` in device-independent pixels (scale design units before).
    LocalPNG(const QString& name, double width, double height, BoxFit fit = BoxFit::Contain,
             QWidget* parent = nullptr);

    QString name() const { return m_name; }
    BoxFit fit() const { return m_fit; }
    /// Changes the box the picture is drawn in.
    void setBoxSize(double width, double height);

    /// The resource path of an asset.
    static QString assetPath(const QString& name);
    /// The asset decoded at its own size, anew at each call; a null image when there is none.
    /// Screens draw through `draw`, which keeps what it has scaled.
    static QImage image(const QString& name);
    /// The asset's own size in pixels (read from its header); empty when there is none.
    static QSize sourceSize(const QString& name);
    /// Draws the asset stretched over `target` (in the painter's coordinates), from a copy
    /// scaled to the device pixels that the part of `target` inside the painter's clip and
    /// device covers. The assets are made at three times their design size, so that they stay
    /// sharp in a grown window; a copy at the drawn size takes a fraction of the whole decoded
    /// picture, and a smooth scale made once is sharper than one made at every paint.
    static void draw(QPainter& painter, const QRectF& target, const QString& name);
    /// The bytes of the scaled copies kept, and their budget: past it, the copies drawn least
    /// recently leave first.
    static qint64 keptBytes();
    static constexpr qint64 kKeptBudget = 4 << 20;
    /// Drops every scaled copy and decoded asset kept.
    static void clearKept();
    /// Where a picture of `source` size lands in `box` under `fit`.
    static QRectF fitRect(const QSizeF& source, const QRectF& box, BoxFit fit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    BoxFit m_fit;
};
