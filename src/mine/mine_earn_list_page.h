#pragma once

#include "page/base_widget.h"

/// The income details. Shows the empty page until the screen is built.
class MineEarnListPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineEarnListPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
