#pragma once

#include "page/base_widget.h"

/// The VIP centre. Shows the empty page until the screen is built.
class MineVIPCenterPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineVIPCenterPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
