#pragma once

#include "page/base_widget.h"

/// The personal settings. Shows the empty page until the screen is built.
class MineSetPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSetPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
