#pragma once

#include "mine/mine_people_list_state.h"
#include "page/base_widget.h"

/// The creators whose paid clubs the reader has joined.
class MineSubscribePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSubscribePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineSubscribePageState : public MinePeopleListState {
    Q_OBJECT
public:
    MineSubscribePageState();
};
