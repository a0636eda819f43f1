#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

/// A row whose content can be dragged towards the start (leftwards) with the mouse to reveal an
/// action pane at its right end, half the row's width, that moves in with the content. A drag
/// past half the pane opens it, a shorter one closes it again; a click without a drag is the
/// content's tap (or closes an open pane).
class MineSwipeRow : public QWidget {
    Q_OBJECT
public:
    /// `content` becomes a child; `action` runs when the pane's button is pressed, after the
    /// pane has closed.
    MineSwipeRow(QWidget* content, std::function<void()> onTap, std::function<void()> action,
                 QWidget* parent = nullptr);

    bool isOpen() const { return m_offset < 0 && m_offset <= -paneWidth() / 2; }
    /// How far the content is moved left now, in pixels (0 when closed).
    int revealed() const { return -m_offset; }
    int paneWidth() const { return width() / 2; }
    QAbstractButton* actionButton() const { return m_button; }
    void close();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_content;
    QWidget* m_pane;
    QAbstractButton* m_button;
    std::function<void()> m_onTap;
    std::function<void()> m_action;
    int m_offset = 0;
    int m_pressX = 0;
    int m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
