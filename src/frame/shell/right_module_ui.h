#pragma once

#include "util/rebuild_queue.h"

#include "model/json.h"
#include "model/user_model.h"
#include "store/util_eventbus.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;

/// The desktop right-hand column beside the tab pages and most content pages: a card that
/// invites the reader to publish, and the official contact groups the server lists, each contact
/// with a join pill that opens its link. It redraws its card after a login, a registration or a
/// logout.
class RightModuleUI : public QWidget {
    Q_OBJECT
public:
    RightModuleUI(const QColor& background, bool isCommunity, QWidget* parent = nullptr);
    ~RightModuleUI() override;

    bool isCommunity() const { return m_isCommunity; }
    /// True until the contact groups have been answered.
    bool loading() const { return m_loading; }
    /// The contact groups as the server sent them; an empty list until then or on failure.
    const Json& groups() const { return m_groups; }

    /// The publish card's action, for the user of the last build.
    void publish();

signals:
    /// After every build.
    void built();

private:
    void loadContacts();
    void setState();
    void build();
    QWidget* publishCard();
    QWidget* contactGroups();
    QWidget* contactRow(const Json& contact);

    QColor m_background;
    bool m_isCommunity = false;
    Json m_groups = Json::array();
    bool m_loading = true;
    std::optional<UserModel> m_user;
    EventbusSubscription m_subscription;
    QScrollArea* m_scroll = nullptr;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
