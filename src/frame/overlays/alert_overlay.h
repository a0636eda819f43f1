#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

/// A pop-up over the whole window: a dimmed backdrop and a centred content. It follows the size
/// of the window it covers and stands until it is closed. A tap on the backdrop (outside the
/// content) runs the backdrop action when there is one; every tap is swallowed, so nothing below
/// reacts meanwhile.
class AlertOverlay : public QWidget {
    Q_OBJECT
public:
    AlertOverlay(QWidget* content, const QColor& backdrop, QWidget* host);

    /// Runs on a tap of the backdrop outside the content.
    void setOnBackdrop(std::function<void()> onBackdrop) { m_onBackdrop = std::move(onBackdrop); }
    /// Counts the content's own empty area, between its children, as backdrop.
    void setContentSeeThrough(bool seeThrough) { m_seeThrough = seeThrough; }
    /// True when a tap at `pos` (in this widget) lands on the backdrop.
    bool isBackdrop(const QPoint& pos) const;
    /// Shows the pop-up above everything else of its window.
    void open();
    /// Centres the content again at its current size.
    void layoutContent();
    /// Removes the pop-up; a second call does nothing.
    void close();
    bool isClosed() const { return m_closed; }
    QWidget* content() const { return m_content; }

    /// The pop-ups of this kind currently open over `host`, oldest first.
    static QList<AlertOverlay*> openOn(QWidget* host);

signals:
    /// Emitted once, when the pop-up closes.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QColor m_backdrop;
    std::function<void()> m_onBackdrop;
    bool m_pressed = false;
    bool m_seeThrough = false;
    bool m_closed = false;
};
