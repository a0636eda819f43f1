#pragma once

#include "model/config_model.h"
#include "model/sysnotice_model.h"
#include "model/user_model.h"

#include <QObject>

#include <optional>

/// The shared, observable store of the configuration and the current user. Every setter
/// notifies its listeners once after the change, also when nothing changed.
class BaseStore : public QObject {
    Q_OBJECT
public:
    /// The one store of the program, created empty at its first lookup.
    static BaseStore& instance();

    /// The last configuration reply, if any arrived.
    const std::optional<ConfigModel>& config() const { return m_config; }
    /// The current user as the server last sent it (the guest when nobody is logged in).
    const std::optional<UserModel>& user() const { return m_user; }

    void setConfig(const ConfigModel& config);
    void setUser(const UserModel& user);
    /// Sets the user's coin balance; without a user it only notifies.
    void setMoney(qint64 value);
    /// Zeroes the user's unread-reply count; without a user it only notifies.
    void setUnread();
    /// Keeps nothing of the notice; it only notifies.
    void setNotice(const SysNoticeModel& notice);

signals:
    /// Emitted synchronously by every setter.
    void changed();

private:
    BaseStore() = default;
    std::optional<ConfigModel> m_config;
    std::optional<UserModel> m_user;
};
