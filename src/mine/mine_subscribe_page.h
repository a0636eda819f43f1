#pragma once

#include "page/base_widget.h"

/// The subscriptions. Shows the empty page until the screen is built.
class MineSubscribePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSubscribePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
