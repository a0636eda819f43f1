#include "mine/mine_follow_page.h"

#include "page/empty_page_state.h"

MineFollowPage::MineFollowPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineFollowPage::cState() {
    return new EmptyPageState;
}
