#include "mine/mine_groups_page.h"

#include "page/empty_page_state.h"

MineGroupsPage::MineGroupsPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineGroupsPage::cState() {
    return new EmptyPageState;
}
