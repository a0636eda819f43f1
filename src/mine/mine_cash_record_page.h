#pragma once

#include "page/base_widget.h"

/// The withdrawal records. Shows the empty page until the screen is built.
class MineCashRecordPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineCashRecordPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};
