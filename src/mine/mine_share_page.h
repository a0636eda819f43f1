#pragma once

#include "page/base_widget.h"

/// Invitation and sharing. Shows the empty page until the screen is built.
class MineSharePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSharePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
