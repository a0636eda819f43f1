#include "mine/mine_norquestion_page.h"

#include "page/empty_page_state.h"

MineNorquestionPage::MineNorquestionPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineNorquestionPage::cState() {
    return new EmptyPageState;
}
