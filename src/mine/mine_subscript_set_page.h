#pragma once

#include "page/base_widget.h"

/// The club prices. Shows the empty page until the screen is built.
class MineSubscriptSetPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSubscriptSetPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
