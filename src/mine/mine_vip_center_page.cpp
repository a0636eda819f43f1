#include "mine/mine_vip_center_page.h"

#include "page/empty_page_state.h"

MineVIPCenterPage::MineVIPCenterPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineVIPCenterPage::cState() {
    return new EmptyPageState;
}
