#include "mine/mine_other_user_center.h"

#include "page/empty_page_state.h"

MineOtherUserCenter::MineOtherUserCenter(const QString& aff, QWidget* parent)
    : BaseWidget(parent), m_aff(aff) {}

BaseWidgetState* MineOtherUserCenter::cState() {
    return new EmptyPageState;
}
