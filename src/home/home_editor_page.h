#pragma once

#include "page/base_widget.h"

/// The article editor. Shows the empty page until the screen is built.
class HomeEditorPage : public BaseWidget {
    Q_OBJECT
public:
    explicit HomeEditorPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
