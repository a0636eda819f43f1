#pragma once

#include "theme/text_style.h"

#include <QAbstractButton>

/// The red gradient button: a left-to-right red gradient with a centred white text, its height and
/// corner radius in design units.
class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    GradientButton(const QString& text, double height, double radius, QWidget* parent = nullptr);

    /// A fixed width in design units; without it the button takes the width it is given.
    void setFixedDesignWidth(double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_height;
    double m_radius;
};
