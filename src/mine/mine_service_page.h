#pragma once

#include "page/base_widget.h"

/// The service chat. Shows the empty page until the screen is built.
class MineServicePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineServicePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
