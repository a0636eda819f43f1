#pragma once

#include "page/base_widget.h"

/// The follows. Shows the empty page until the screen is built.
class MineFollowPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineFollowPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
