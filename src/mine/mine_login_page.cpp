#include "mine/mine_login_page.h"

#include "page/empty_page_state.h"

MineLoginPage::MineLoginPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineLoginPage::cState() {
    return new EmptyPageState;
}
