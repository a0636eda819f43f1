#include "mine/mine_set_page.h"

#include "page/empty_page_state.h"

MineSetPage::MineSetPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSetPage::cState() {
    return new EmptyPageState;
}
