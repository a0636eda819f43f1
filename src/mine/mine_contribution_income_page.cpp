#include "mine/mine_contribution_income_page.h"

#include "page/empty_page_state.h"

MineContributionIncomePage::MineContributionIncomePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineContributionIncomePage::cState() {
    return new EmptyPageState;
}
