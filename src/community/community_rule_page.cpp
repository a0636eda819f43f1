#include "community/community_rule_page.h"

#include "page/empty_page_state.h"

CommunityRulePage::CommunityRulePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* CommunityRulePage::cState() {
    return new EmptyPageState;
}
