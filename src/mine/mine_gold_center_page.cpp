#include "mine/mine_gold_center_page.h"

#include "page/empty_page_state.h"

MineGoldCenterPage::MineGoldCenterPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineGoldCenterPage::cState() {
    return new EmptyPageState;
}
