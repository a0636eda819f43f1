#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QHBoxLayout;

/// A page header: a spacer as high as the status bar, then a 44-unit row with 13 units of margin
/// holding a leading view, the title, a 10-unit gap and a right view (an empty 20 x 20 box when
/// there is none), over an optional bottom line.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(QWidget* parent = nullptr);

    /// The back arrow: the 17 x 17 arrow in a touch area of `areaWidth` x `areaHeight` units.
    static QWidget* backArrow(double areaWidth, double areaHeight, std::function<void()> onTap);

    /// The header takes ownership of the views it is given; a replaced view is deleted.
    void setLeading(QWidget* leading);
    void setTitle(const QString& title);
    QString title() const;
    void setRight(QWidget* right);
    QWidget* right() const { return m_right; }
    /// The bottom line's colour; none draws no line.
    void setLineColor(std::optional<QColor> color);
    std::optional<QColor> lineColor() const { return m_lineColor; }
    void setBackground(const QColor& color);
    QColor background() const { return m_background; }

    /// Reads the scaled sizes again, after the window changed size.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void replace(QPointer<QWidget>& slot, QWidget* next, int index);

    QHBoxLayout* m_row = nullptr;
    QWidget* m_bar = nullptr;
    ElidedLabel* m_title = nullptr;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_right;
    QWidget* m_emptyRight = nullptr;
    std::optional<QColor> m_lineColor;
    QColor m_background = Qt::white;
};
