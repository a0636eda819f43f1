#pragma once

#include "theme/text_style.h"

#include <QAbstractButton>

/// The red gradient button of the personal centre's money pages: a left-to-right red gradient
/// with a centred text, its height and corner radius in design units.
class MineGradientButton : public QAbstractButton {
    Q_OBJECT
public:
    MineGradientButton(const QString& text, double height, double radius,
                       QWidget* parent = nullptr);

    /// A fixed width in design units; without it the button takes the width it is given.
    void setFixedDesignWidth(double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_height;
    double m_radius;
};
