#pragma once

#include "views/local_png.h"

#include <QString>
#include <QWidget>

/// The place of a network picture: the plain grey box that the image pipeline shows for an
/// empty address, of the requested size, fit and corner radius. It keeps the address, so the
/// encrypted pipeline's view can take its place without any change to the callers.
class NetImageBox : public QWidget {
    Q_OBJECT
public:
    /// `width` and `height` in device-independent pixels; 0 for either lets a layout decide.
    NetImageBox(const QString& url, double width, double height, BoxFit fit = BoxFit::Cover,
                double radius = 0, QWidget* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    BoxFit fit() const { return m_fit; }
    double radius() const { return m_radius; }

    /// The empty box's colour.
    static constexpr QRgb kEmptyColor = 0xFFCCCCCC;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_url;
    BoxFit m_fit;
    double m_radius;
};
