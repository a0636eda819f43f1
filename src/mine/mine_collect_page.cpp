#include "mine/mine_collect_page.h"

#include "page/empty_page_state.h"

MineCollectPage::MineCollectPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCollectPage::cState() {
    return new EmptyPageState;
}
