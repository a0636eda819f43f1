#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

/// A rounded button of one colour with an optional icon before its white label; a click with
/// the primary button runs its action. Used by the personal centre's dashboards.
class MineColorButton : public QWidget {
    Q_OBJECT
public:
    /// `icon`: an asset name, or empty for none; sizes in device-independent pixels.
    MineColorButton(const QString& icon, const QString& text, const QColor& fill, double width,
                    double height, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setText(const QString& text);
    void setFill(const QColor& fill);
    /// Only the outline in the fill colour, the label in it too.
    void setOutlined(bool outlined);
    QString text() const { return m_text; }
    QColor fill() const { return m_fill; }
    /// What a click does.
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    QString m_text;
    QColor m_fill;
    bool m_outlined = false;
    bool m_pressed = false;
    std::function<void()> m_onTap;
};
