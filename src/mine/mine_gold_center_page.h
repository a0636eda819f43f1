#pragma once

#include "page/base_widget.h"

/// The coin centre. Shows the empty page until the screen is built.
class MineGoldCenterPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineGoldCenterPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
