#include "mine/mine_contribution_page.h"

#include "page/empty_page_state.h"

MineContributionPage::MineContributionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineContributionPage::cState() {
    return new EmptyPageState;
}
