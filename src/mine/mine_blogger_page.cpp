#include "mine/mine_blogger_page.h"

#include "page/empty_page_state.h"

MineBloggerPage::MineBloggerPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineBloggerPage::cState() {
    return new EmptyPageState;
}
