/*
 * Exercises the setters of the process-wide store and counts one changed signal per call, even
 * when the value is the same or no user is set. Qt Test runs the slots in declaration order on
 * that one instance, so what one slot stores is still there for the next.
 */
#include "store/base_store.h"

#include <QSignalSpy>
#include <QtTest>

class TestBaseStore : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the store is process-wide and starts without a user.
    void settersWithoutAUserOnlyNotify() {
        BaseStore& store = BaseStore::instance();
        QSignalSpy spy(&store, &BaseStore::changed);
        store.setMoney(5);
        store.setUnread();
        QCOMPARE(spy.count(), 2);
        QVERIFY(!store.user().has_value());
        QVERIFY(!store.config().has_value());
    }

    void everySetterNotifiesOnceEvenWithoutAChange() {
        BaseStore& store = BaseStore::instance();
        UserModel user;
        user.username = "reader";
        user.money = 30;
        user.unread_reply = 4;
        QSignalSpy spy(&store, &BaseStore::changed);

        store.setUser(user);
        store.setUser(user);
        QCOMPARE(spy.count(), 2);

        store.setMoney(12);
        QCOMPARE(store.user()->money, 12);
        store.setUnread();
        QCOMPARE(store.user()->unread_reply, 0);
        // The spy is never cleared: two setUser calls plus setMoney and setUnread give 4.
        QCOMPARE(spy.count(), 4);

        store.setConfig(ConfigModel{});
        QCOMPARE(spy.count(), 5);
    }

    void noticeKeepsNothing() {
        BaseStore& store = BaseStore::instance();
        UserModel user;
        user.username = "kept";
        store.setUser(user);
        QSignalSpy spy(&store, &BaseStore::changed);
        store.setNotice(SysNoticeModel{});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.user()->username, QString("kept"));
        // Depends on the config stored by the previous slot, since this one sets none; reordering
        // the slots breaks it.
        QVERIFY(store.config().has_value());
    }
};

QTEST_GUILESS_MAIN(TestBaseStore)
#include "test_base_store.moc"
