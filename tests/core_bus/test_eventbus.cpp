/*
 * Checks when and in what order the event bus delivers, how typed and plain events differ, and
 * what happens when listeners go away. The tests share one bus, reached through instance(): they
 * tie a lambda to a context object, fire events and then call drain(), because delivery waits for
 * the event loop. The bus outlives a single test, so what a test fires has to be drained before it
 * ends, or it could reach a later one.
 */
#include "store/util_eventbus.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

class TestEventbus : public QObject {
    Q_OBJECT

    static void drain() { QCoreApplication::processEvents(); }

private slots:
    void deliversLaterInFiringOrder() {
        QObject context;
        QStringList heard;
        auto sub = UtilEventbus::instance().on(&context,
                                               [&](const EventbusClass& e) { heard << e.name(); });
        UtilEventbus::instance().fire(EventbusClass("login"));
        UtilEventbus::instance().fire(EventbusClass("rightBanner"));
        // Must stand before drain(): a bus that called its listeners straight from fire would
        // already have filled the list.
        QVERIFY2(heard.isEmpty(), "delivered inside fire");
        drain();
        QCOMPARE(heard, (QStringList{"login", "rightBanner"}));
    }

    void eventsFiredByAListenerComeAfterThoseAlreadyQueued() {
        QObject context;
        QStringList heard;
        auto sub = UtilEventbus::instance().on(&context, [&](const EventbusClass& e) {
            heard << e.name();
            // Firing from inside a listener puts c behind b, which was queued before delivery
            // began, so the order is a, b, c and not a, c, b.
            if (e.name() == "a")
                UtilEventbus::instance().fire(EventbusClass("c"));
        });
        UtilEventbus::instance().fire(EventbusClass("a"));
        UtilEventbus::instance().fire(EventbusClass("b"));
        drain();
        // This second pass gives c its turn even if the first stops at the events that were
        // waiting when it began.
        drain();
        QCOMPARE(heard, (QStringList{"a", "b", "c"}));
    }

    void lateSubscriberHearsNothingEarlier() {
        QObject context;
        QStringList heard;
        UtilEventbus::instance().fire(EventbusClass("logout"));
        auto sub = UtilEventbus::instance().on(&context,
                                               [&](const EventbusClass& e) { heard << e.name(); });
        drain();
        QVERIFY(heard.isEmpty());
    }

    void payloadRidesUnderData() {
        QObject context;
        Json got;
        auto sub = UtilEventbus::instance().on(&context, [&](const EventbusClass& e) {
            if (e.name() == "postSubscript")
                got = e.data();
        });
        UtilEventbus::instance().fire(
            EventbusClass("postSubscript", Json{{"is_fans", 1}, {"id", 42}}));
        drain();
        // The text has is_fans before id, the order they were given in; a writer that sorted keys
        // would put id first.
        QCOMPARE(got.dump(), std::string(R"({"is_fans":1,"id":42})"));
    }

    void plainMapReachesOnlyUntypedListeners() {
        QObject context;
        QStringList typed, any;
        auto a = UtilEventbus::instance().on(&context,
                                             [&](const EventbusClass& e) { typed << e.name(); });
        auto b = UtilEventbus::instance().onAny(&context, [&](const BusEvent& e) {
            any << (e.typed ? "typed:" : "plain:") + e.name();
        });
        UtilEventbus::instance().firePlain(
            Json{{"name", "cash_choose_bankcard"}, {"item", {{"id", 3}}}});
        UtilEventbus::instance().fire(EventbusClass("logout"));
        drain();
        QCOMPARE(typed, QStringList{"logout"});
        QCOMPARE(any, (QStringList{"plain:cash_choose_bankcard", "typed:logout"}));
    }

    void cancelledOrDestroyedListenersHearNothing() {
        int heard = 0;
        // Held by pointer so the context can be destroyed in mid-test, while the event is still
        // queued.
        auto context = std::make_unique<QObject>();
        QObject other;
        auto byContext =
            UtilEventbus::instance().on(context.get(), [&](const EventbusClass&) { ++heard; });
        auto cancelled =
            UtilEventbus::instance().on(&other, [&](const EventbusClass&) { ++heard; });
        UtilEventbus::instance().fire(EventbusClass("unread"));
        // Both go away after the event was fired but before it is delivered.
        context.reset();
        cancelled.cancel();
        QVERIFY(!cancelled.active());
        QVERIFY(!byContext.active());
        drain();
        QCOMPARE(heard, 0);
    }

    void aListenerMayCancelItselfWhileHearing() {
        QObject context;
        int heard = 0;
        // Declared before on() is called so the lambda can refer to it. Both events are queued
        // when x cancels the subscription, so y must be dropped and the count stays at 1.
        EventbusSubscription sub;
        sub = UtilEventbus::instance().on(&context, [&](const EventbusClass&) {
            ++heard;
            sub.cancel();
        });
        UtilEventbus::instance().fire(EventbusClass("x"));
        UtilEventbus::instance().fire(EventbusClass("y"));
        drain();
        QCOMPARE(heard, 1);
    }
};

QTEST_GUILESS_MAIN(TestEventbus)
#include "test_eventbus.moc"
