/*
 * Plugs the subscription request into the shared people-list state, which the page creates as its
 * own state.
 */
#include "mine/mine_subscribe_page.h"

#include "api/payment_api.h"

MineSubscribePage::MineSubscribePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineSubscribePage::cState() {
    return new MineSubscribePageState;
}

MineSubscribePageState::MineSubscribePageState()
    : MinePeopleListState(QStringLiteral("wddy"), &reqMineSubscribeList, false) {}
