#include "mine/mine_consumption_page.h"

#include "page/empty_page_state.h"

MineConsumptionPage::MineConsumptionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineConsumptionPage::cState() {
    return new EmptyPageState;
}
