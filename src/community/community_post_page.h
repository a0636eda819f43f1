#pragma once

#include "page/base_widget.h"

/// The post composer. Shows the empty page until the screen is built.
class CommunityPostPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityPostPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
