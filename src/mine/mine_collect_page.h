#pragma once

#include "page/base_widget.h"

/// The favourites. Shows the empty page until the screen is built.
class MineCollectPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineCollectPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
