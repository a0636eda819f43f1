#pragma once

#include <QWidget>

#include <functional>

/// An area that runs an action when it is clicked with the primary button (press and release
/// inside). Its own look is transparent; children draw on it.
class TapBox : public QWidget {
    Q_OBJECT
public:
    explicit TapBox(QWidget* parent = nullptr);
    explicit TapBox(std::function<void()> onTap, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
