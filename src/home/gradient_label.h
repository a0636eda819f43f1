#pragma once

#include "theme/text_style.h"
#include "widgets/rounded_box.h"

#include <QString>
#include <QWidget>

/// A text on the red gradient, centred, with its own corner radii: the price badge of an episode,
/// the series purchase button and the newest-entry badge of a timeline.
class GradientLabel : public QWidget {
    Q_OBJECT
public:
    /// `height` and `sidePadding` in pixels; the width follows the text unless it is set.
    GradientLabel(const QString& text, const TextStyle& style, RoundedBox::Corners corners,
                  double height, double sidePadding, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    TextStyle m_style;
    RoundedBox::Corners m_corners;
    double m_height;
    double m_sidePadding;
};
