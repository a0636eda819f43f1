#pragma once

#include <QStringList>
#include <QWidget>

/// What a reader without membership sees over a members-only list: the list dimmed, the tip
/// lines and the button to the VIP centre. It takes every tap and scroll; a tap anywhere on it
/// opens the VIP centre.
class SecretOverlay : public QWidget {
    Q_OBJECT
public:
    /// `tips` is the configuration's text; each "#" starts a new line.
    explicit SecretOverlay(const QString& tips, QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    /// Where the button is drawn.
    QRect buttonRect() const;

    static constexpr const char* kRoute = "/minevipcenterpage";
    /// The blur of the list beneath, in design units.
    static constexpr double kBlurSigma = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int lineHeight() const;
    int blockTop() const;

    QStringList m_lines;
    bool m_pressed = false;
};
