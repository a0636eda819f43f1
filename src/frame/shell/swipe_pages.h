#pragma once

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

/// Pages side by side, one in view at a time, moved horizontally by a drag, a horizontal wheel
/// or an animated slide. Every page stays built while the view lives; only the pages in view are
/// shown.
class SwipePages : public QWidget {
    Q_OBJECT
public:
    /// The view owns the pages.
    explicit SwipePages(const QList<QWidget*>& pages, QWidget* parent = nullptr);

    int count() const { return int(m_pages.size()); }
    QWidget* page(int index) const;
    /// Where the view stands, in pages (0 shows the first page, 1.5 half of the second and half of
    /// the third).
    double position() const { return m_position; }
    /// Jumps to `page` at once.
    void jumpTo(int page);
    /// Slides to `page` in `ms` milliseconds at an even speed.
    void slideTo(int page, int ms);
    /// True while a slide runs.
    bool sliding() const;
    /// Ends a running slide where it was going.
    void finishSlide();

signals:
    /// On every change of the position.
    void positionChanged(double position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setPosition(double position);
    void layoutPages();
    void showPagesInView();
    double clamp(double position) const;
    void settle();

    QList<QPointer<QWidget>> m_pages;
    QWidget* m_strip = nullptr;
    double m_position = 0;
    QVariantAnimation m_slide;
    int m_slideTarget = 0;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPosition = 0;
};
