#pragma once

#include "page/base_widget.h"

/// The official groups. Shows the empty page until the screen is built.
class MineGroupsPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineGroupsPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
