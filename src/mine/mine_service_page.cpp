#include "mine/mine_service_page.h"

#include "page/empty_page_state.h"

MineServicePage::MineServicePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineServicePage::cState() {
    return new EmptyPageState;
}
