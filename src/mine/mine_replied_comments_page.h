#pragma once

#include "page/base_widget.h"

/// The comments replied to. Shows the empty page until the screen is built.
class MineRepliedCommentsPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineRepliedCommentsPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
