#include "mine/mine_community_page.h"

#include "page/empty_page_state.h"

MineCommunityPage::MineCommunityPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineCommunityPage::cState() {
    return new EmptyPageState;
}
