#include "mine/mine_share_page.h"

#include "page/empty_page_state.h"

MineSharePage::MineSharePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSharePage::cState() {
    return new EmptyPageState;
}
