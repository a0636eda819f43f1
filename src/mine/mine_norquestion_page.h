#pragma once

#include "page/base_widget.h"

/// The frequently asked questions. Shows the empty page until the screen is built.
class MineNorquestionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineNorquestionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
