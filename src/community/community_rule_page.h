#pragma once

#include "page/base_widget.h"

/// The posting rules. Shows the empty page until the screen is built.
class CommunityRulePage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityRulePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
