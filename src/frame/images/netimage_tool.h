#pragma once

#include "images/image_request_async.h"
#include "images/network_imagecrp.h"
#include "overlays/local_png.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

/// A network picture of the server's content, through the encrypted picture pipeline: a grey box
/// for an empty address, a placeholder (a shimmer, or a spinner for the fit contain) until the
/// picture is decoded, then the picture under its fit, clipped to the corner radius. It never
/// shows an error and never retries by itself.
class NetImageTool : public QWidget {
    Q_OBJECT
public:
    /// `width` and `height` in device-independent pixels (scale design units before); a side of
    /// 0 is left to the layout. The fits in use are cover, contain and fit-height.
    explicit NetImageTool(const QString& url, double width = 0, double height = 0,
                          BoxFit fit = BoxFit::Cover, double radius = 0, QWidget* parent = nullptr);
    ~NetImageTool() override;

    const QString& url() const { return m_provider.url(); }
    /// Shows another address; the picture shown so far stays until the new one is decoded.
    void setUrl(const QString& url);
    BoxFit fit() const { return m_fit; }
    double radius() const { return m_radius; }
    void setRadius(double radius);
    /// Changes the fixed sides; 0 leaves a side to the layout.
    void setBoxSize(double width, double height);

    /// True until the first picture has arrived (an empty address never loads).
    bool isLoading() const { return m_image.isNull(); }
    /// The picture shown, decoded for the device pixels of the box it fills (the one of a
    /// previous size or address while the new one is decoded); null while loading.
    QImage image() const { return m_image; }
    /// The own size of the picture shown; invalid while loading.
    QSize sourceSize() const { return m_sourceSize; }
    const NetworkImageCRP& provider() const { return m_provider; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    /// A picture arrived and is shown.
    void imageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void resolve();
    // The shape the box asks for now: its device pixels (only its width for the fits that take
    // the picture's proportions); none while it has no size.
    std::optional<ImageShape> wantedShape() const;
    void received(const QString& url, const ImageShape& shape, const QImage& image);
    void setAnimating(bool on);
    QRectF pictureBox() const;

    NetworkImageCRP m_provider;
    BoxFit m_fit;
    double m_radius;
    double m_width = 0;
    double m_height = 0;
    QImage m_image;
    QSize m_sourceSize;
    // The address `m_image` came from: it differs from the current one while a new address
    // loads.
    QString m_imageUrl;
    // What was asked for last, and for which address.
    ImageShape m_asked;
    QString m_askedUrl;
    quint64 m_ticket = 0;
    bool m_deferred = false;
    // Made at the first resize that has a picture to stand in: a box being resized asks for its
    // new size once it has settled.
    QTimer* m_settle = nullptr;
};
