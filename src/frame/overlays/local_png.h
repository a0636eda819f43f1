#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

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
    /// The decoded asset, kept after its first use; a null image when there is none.
    static QImage image(const QString& name);
    /// Where a picture of `source` size lands in `box` under `fit`.
    static QRectF fitRect(const QSizeF& source, const QRectF& box, BoxFit fit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    BoxFit m_fit;
};
