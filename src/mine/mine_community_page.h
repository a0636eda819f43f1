#pragma once

#include "page/base_widget.h"

/// My community. Shows the empty page until the screen is built.
class MineCommunityPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineCommunityPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
