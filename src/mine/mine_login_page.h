#pragma once

#include "page/base_widget.h"

/// Login and registration. Shows the empty page until the screen is built.
class MineLoginPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineLoginPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
