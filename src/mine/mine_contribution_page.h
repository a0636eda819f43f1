#pragma once

#include "page/base_widget.h"

/// My contributions. Shows the empty page until the screen is built.
class MineContributionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineContributionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
