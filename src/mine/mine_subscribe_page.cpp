#include "mine/mine_subscribe_page.h"

#include "page/empty_page_state.h"

MineSubscribePage::MineSubscribePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSubscribePage::cState() {
    return new EmptyPageState;
}
