#include "mine/mine_bankcard_list_page.h"

#include "page/empty_page_state.h"

MineBankcardListPage::MineBankcardListPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineBankcardListPage::cState() {
    return new EmptyPageState;
}
