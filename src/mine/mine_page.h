#pragma once

#include "model/json.h"
#include "store/util_eventbus.h"
#include "util/rebuild_queue.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class EasyPullRefresh;
class QScrollArea;
class StatusStack;
struct UserModel;

/// The mine tab: the user's head, the VIP banner, the user's adverts, the coin and community
/// cards and the menu of the personal centre. It loads the user and the unread counts when it is
/// made and on a pull-down, and rebuilds from the store on "login", "logout" and "unread".
class MinePage : public QWidget {
    Q_OBJECT
public:
    /// One entry of the menu grid.
    struct MenuEntry {
        QString icon;
        QString title;
        QString route;
    };

    explicit MinePage(bool isCurrent, QWidget* parent = nullptr);
    ~MinePage() override;

    bool isCurrent() const { return m_isCurrent; }
    /// True until the first load has ended.
    bool isLoading() const { return m_loading; }
    /// Builds of the tab's content so far.
    int buildCount() const { return m_builds; }
    const std::vector<MenuEntry>& menu() const { return m_menu; }
    EasyPullRefresh* refresher() const { return m_refresh; }

    /// Loads the user, then the unread counts, then rebuilds; `done` runs at the end.
    void getData(std::function<void(bool ok)> done = {});

    /// The badge text of `unread` unread replies: none for 0, the number below 99, "99+" from 99.
    static QString badgeText(qint64 unread);
    /// The small adverts of a navigation map, left to right: "ad2", then "ad1", each if present.
    static std::vector<Json> smallAdverts(const Json& navigation);

private:
    void setState();
    void build();
    void open(const QString& route);

    QWidget* headWidget(const UserModel& user, const Json& userMap);
    QWidget* vipBanner();
    QWidget* centerWidget(const Json& navigation);
    QWidget* individualWidget(const UserModel& user);
    QWidget* footerWidget(const UserModel& user);
    QWidget* card(const QString& background, const QString& title, const QString& line,
                  const QString& name, std::function<void()> onTap);

    bool m_isCurrent = false;
    bool m_loading = true;
    int m_builds = 0;
    double m_margin = 0;
    std::vector<MenuEntry> m_menu;
    EventbusSubscription m_bus;
    StatusStack* m_status = nullptr;
    QScrollArea* m_scroll = nullptr;
    EasyPullRefresh* m_refresh = nullptr;
    RebuildQueue m_rebuild{this, [this] { build(); }};
};
