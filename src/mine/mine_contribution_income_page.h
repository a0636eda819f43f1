#pragma once

#include "page/base_widget.h"

/// The contribution income. Shows the empty page until the screen is built.
class MineContributionIncomePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineContributionIncomePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
