#pragma once

#include "page/base_widget.h"

/// The creator information. Shows the empty page until the screen is built.
class MineBloggerPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineBloggerPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
