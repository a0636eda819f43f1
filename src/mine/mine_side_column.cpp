/*
 * Lays a page body and a reusable right column in one row, where the body takes the spare width.
 */
#include "mine/mine_side_column.h"

#include "shell/right_module_ui.h"
#include "theme/style_theme.h"

#include <QHBoxLayout>
#include <QWidget>

namespace MineSideColumn {

QWidget* besideRightColumn(QWidget* body, QPointer<QWidget>& column) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(body, 1);
    // The guarded pointer is null again once its column is deleted.
    if (!column)
        column = new RightModuleUI(QColor::fromRgba(StyleTheme::whiteColor), false);
    row->addWidget(column);
    return box;
}

} // namespace MineSideColumn
