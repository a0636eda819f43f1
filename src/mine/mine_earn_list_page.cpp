#include "mine/mine_earn_list_page.h"

#include "page/empty_page_state.h"

MineEarnListPage::MineEarnListPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineEarnListPage::cState() {
    return new EmptyPageState;
}
