// The reply workers: work off the interface thread, deliveries back on it in each caller's order.
#include "global/reply_pool.h"

#include <QThread>
#include <QtTest>

#include <vector>

class TestReplyPool : public QObject {
    Q_OBJECT

private slots:
    void deliveriesKeepTheCallersOrder() {
        QObject slowCaller;
        QObject otherCaller;
        std::vector<int> order;
        QThread* const ui = QThread::currentThread();
        std::vector<QThread*> workedOn;
        std::vector<QThread*> deliveredOn;
        // The outer closure sleeps on a worker, and the closure it returns is the delivery. Only
        // deliveries touch order and deliveredOn, so no lock is needed as long as they stay on one
        // thread.
        auto work = [&](int id, int sleepMs) {
            return [&, id, sleepMs]() -> ReplyPool::Delivery {
                QThread::msleep(sleepMs);
                return [&, id] {
                    order.push_back(id);
                    deliveredOn.push_back(QThread::currentThread());
                };
            };
        };
        // 1 is read slowly; 2 and the failure 3 of the same caller wait for it, the other
        // caller's 4 does not.
        ReplyPool::run(&slowCaller, [&, w = work(1, 400)] {
            // Only this job writes workedOn, and the test reads it after the job's delivery has
            // arrived, so the two threads do not meet there.
            workedOn.push_back(QThread::currentThread());
            return w();
        });
        ReplyPool::run(&slowCaller, work(2, 0));
        ReplyPool::deliver(&slowCaller, [&] { order.push_back(3); });
        ReplyPool::run(&otherCaller, work(4, 0));
        // Deliveries need this thread's event loop, which first turns inside the QTRY below, so
        // even 4 cannot have arrived yet.
        QVERIFY(order.empty());
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), size_t(4), 10000);
        QCOMPARE(order, (std::vector<int>{4, 1, 2, 3}));
        QCOMPARE(workedOn.size(), size_t(1));
        QVERIFY(workedOn[0] != ui);
        for (QThread* t : deliveredOn)
            QCOMPARE(t, ui);
    }

    void aDeliveryMayQueueMore() {
        QObject caller;
        std::vector<int> order;
        ReplyPool::run(&caller, [&]() -> ReplyPool::Delivery {
            return [&] {
                order.push_back(1);
                // Queued while 2 is already waiting in the same caller's line, so it must come
                // last: 1, 2, 3 and not 1, 3, 2.
                ReplyPool::deliver(&caller, [&] { order.push_back(3); });
            };
        });
        ReplyPool::run(&caller,
                       [&]() -> ReplyPool::Delivery { return [&] { order.push_back(2); }; });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), size_t(3), 10000);
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestReplyPool)
#include "test_reply_pool.moc"
