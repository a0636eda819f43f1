#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

/// Horizontal pages of pictures, one per address, each fitted inside the view without cropping
/// and zoomable from 1 to 10 times its fitted size (wheel or pinch, around the pointer). A drag
/// pages (bouncing at both ends), or pans a zoomed picture; the arrow keys page. Pictures come
/// through the enciphered picture pipeline.
class GalleryView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxScale = 10;
    /// A vertical drag closes when one of its moves goes down by more than this.
    static constexpr double kCloseDrag = 5;

    GalleryView(const QStringList& urls, int index, QWidget* parent = nullptr);

    int count() const { return int(m_urls.size()); }
    /// The pager's page position; whole while no page moves.
    double position() const { return m_position; }
    /// Moves the pager, clamped to the pages and the bounce beyond either end.
    void setPosition(double position);
    /// Moves to the page `index` in an animation.
    void animateTo(int index);
    /// The scale of the shown picture over its fitted size; 1 is the initial scale.
    double scale() const { return m_scale; }
    void setScale(double scale, const QPointF& around = {});
    bool isInitialScale() const { return m_scale == 1.0; }
    /// The decoded picture of page `index`; null until it has arrived.
    QImage imageAt(int index) const { return m_images.value(index); }
    /// Where the picture of page `index` is drawn now (empty until it has arrived).
    QRectF pictureRect(int index) const;

signals:
    void positionChanged(double position);
    void scaleChanged(double scale);
    /// A press and release without a drag.
    void tapped();
    /// A move of a vertical drag, by `dy` (positive downwards).
    void dragMovedDown(double dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Undecided, Pager, Pan, Vertical };
    void load(int index);
    QRectF fitted(int index) const;
    void settle();
    void clampPan();

    QStringList m_urls;
    QHash<int, QImage> m_images;
    QHash<int, bool> m_asked;
    double m_position = 0;
    double m_scale = 1;
    QPointF m_pan;
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_lastAt;
    double m_pressPosition = 0;
    QElapsedTimer m_pressTime;
    QVariantAnimation m_animation;
};
