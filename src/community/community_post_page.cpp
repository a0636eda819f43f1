#include "community/community_post_page.h"

#include "page/empty_page_state.h"

CommunityPostPage::CommunityPostPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* CommunityPostPage::cState() {
    return new EmptyPageState;
}
