#include "mine/mine_replied_comments_page.h"

#include "page/empty_page_state.h"

MineRepliedCommentsPage::MineRepliedCommentsPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineRepliedCommentsPage::cState() {
    return new EmptyPageState;
}
