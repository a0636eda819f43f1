#pragma once

#include "model/json.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

/// A carousel of banner pictures that pages by itself every 3 s until the user moves it.
/// Plain: one full-width page at a time. Scaled: half-width pages with the neighbours shrunk
/// and faded beside the current one, the page marks under the pages.
class BannerSwiper : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Plain, Scaled };

    BannerSwiper(Mode mode, const Json& items, bool autoplay, double radius, double ratio,
                 double width, QWidget* parent = nullptr);

    int count() const { return int(m_items.size()); }
    int current() const { return m_current; }
    bool autoplaying() const { return m_timer.isActive(); }
    /// Moves to the next page as the automatic paging does.
    void next();

    static constexpr int kIntervalMs = 3000;
    static constexpr int kMoveMs = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF pageArea() const;
    double pageWidth() const;
    void moveBy(int step);
    void stopAutoplay();
    void paintMarks(QPainter& painter, const QRectF& area);

    Mode m_mode;
    Json m_items;
    double m_radius;
    int m_current = 0;
    double m_offset = 0;
    double m_pressX = 0;
    bool m_pressed = false;
    bool m_dragged = false;
    QTimer m_timer;
    QVariantAnimation m_move;
};
