/*
 * Keeps the configuration and user in one shared object whose setters store first and then emit
 * `changed`, so a listener already reads the new values.
 */
#include "store/base_store.h"

BaseStore& BaseStore::instance() {
    // Never deleted, so it stays usable during static destruction.
    static BaseStore* store = new BaseStore;
    return *store;
}

void BaseStore::setConfig(const ConfigModel& config) {
    m_config = config;
    emit changed();
}

void BaseStore::setUser(const UserModel& user) {
    m_user = user;
    emit changed();
}

void BaseStore::setMoney(qint64 value) {
    if (m_user)
        m_user->money = value;
    emit changed();
}

void BaseStore::setUnread() {
    if (m_user)
        m_user->unread_reply = 0;
    emit changed();
}

void BaseStore::setNotice(const SysNoticeModel&) {
    emit changed();
}
