/*
 * Loads a paged list of followed users through the base list state and drops a row once the server
 * accepts the unfollow. A tapped pill reaches unfollow, which allows one pending request per row
 * and then edits the list model in place.
 */
#include "mine/mine_follow_page.h"

#include "api/user_api.h"
#include "cards/card_fields.h"
#include "lists/paged_list.h"
#include "util/utils_hooks.h"

MineFollowPage::MineFollowPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineFollowPage::cState() {
    return new MineFollowPageState;
}

MineFollowPageState::MineFollowPageState()
    : MinePeopleListState(QStringLiteral("wdgz"), &reqMineFocusList, true) {}

void MineFollowPageState::unfollow(const std::shared_ptr<Json>& item) {
    // The row is looked up again when the answer comes: the list may have changed meanwhile.
    std::weak_ptr<Json> weak = item;
    // The null test comes first, so an empty pointer is not inserted; a failed insert means this
    // row's request is still pending.
    if (!item || !m_sending.insert(weak).second)
        return;
    userFollowOrNot(CardFields::integer(*item, "aff"), this,
                    [this, weak](std::optional<RawResponseModel> reply) {
                        // Cleared before the reply is judged, so a refused unfollow can be tapped
                        // again.
                        m_sending.erase(weak);
                        if (!reply || reply->status != 1) {
                            Utils::hooks().showText(reply ? reply->msg : QString());
                            return;
                        }
                        const std::shared_ptr<Json> held = weak.lock();
                        if (!held)
                            return;
                        JsonListModel* model = list()->model();
                        model->remove(model->rowOf(held.get()));
                        // The last row gone shows the no-data view.
                        emit list()->changed();
                    });
}
