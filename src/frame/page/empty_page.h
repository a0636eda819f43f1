#pragma once

#include "page/base_widget.h"

/// The page shown for a route name that the route table lacks.
class EmptyPage : public BaseWidget {
    Q_OBJECT
public:
    explicit EmptyPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
