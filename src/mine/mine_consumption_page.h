#pragma once

#include "page/base_widget.h"

/// The coin spending records. Shows the empty page until the screen is built.
class MineConsumptionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineConsumptionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
