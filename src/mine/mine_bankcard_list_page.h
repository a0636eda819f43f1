#pragma once

#include "page/base_widget.h"

/// The withdrawal accounts. Shows the empty page until the screen is built.
class MineBankcardListPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineBankcardListPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
