#include "mine/mine_subscript_set_page.h"

#include "page/empty_page_state.h"

MineSubscriptSetPage::MineSubscriptSetPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSubscriptSetPage::cState() {
    return new EmptyPageState;
}
