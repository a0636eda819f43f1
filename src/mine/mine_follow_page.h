#pragma once

#include "mine/mine_people_list_state.h"
#include "page/base_widget.h"

#include <memory>
#include <set>

/// The users the reader follows, each with a pill that unfollows them.
class MineFollowPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineFollowPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class MineFollowPageState : public MinePeopleListState {
    Q_OBJECT
public:
    MineFollowPageState();

    /// Unfollows the user of `item`'s row: on success the row goes, nothing is reloaded. While
    /// a row's request is on its way, another tap on it does nothing.
    void unfollow(const std::shared_ptr<Json>& item);

protected:
    void pillTapped(const std::shared_ptr<Json>& item) override { unfollow(item); }

private:
    std::set<std::weak_ptr<Json>, std::owner_less<>> m_sending;
};
