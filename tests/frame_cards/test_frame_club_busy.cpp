/*
 * Checks that the loading count rises when a club join starts and falls back to zero when the
 * reply comes, with the asking card deleted in between. The setup starts a local server with a
 * join route that answers an empty object, installs the overlay layer on a host widget and stores
 * a user with 100 money. The cases share that server and the overlay and store singletons, so what
 * one changes has to be put back for the next.
 */
#include "net_test_support.h"

#include "cards/card_widget.h"
#include "cards/club_join.h"
#include "overlays/busy_request.h"
#include "overlays/overlay_layer.h"
#include "store/base_store.h"
#include "text/text_table.h"

#include <QTest>

using namespace NetTest;

namespace {

constexpr const char* kJoin = "/api/postclub/join_club";

Json post() {
    return {{"id", 5},
            {"title", "周末去看海"},
            {"user", {{"nickname", "阿青"}, {"post_club_id", 3}, {"aff", 900}}},
            {"is_fans", 0},
            {"clubs", {{"post_club_month", 30}}}};
}

} // namespace

// The busy overlay of a club join belongs to the request: it closes when the reply comes even
// when the card that asked is gone by then, and the reply still writes the item the list holds.
class TestFrameClubBusy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        m_server->routes().add(
            kJoin, [](const RouteTable::Request&) { return RouteTable::ok(Json::object()); });
        m_host = std::make_unique<QWidget>();
        m_host->resize(600, 700);
        m_host->show();
        OverlayLayer::instance().install(m_host.get());
        UserModel user;
        user.aff = 7;
        user.money = 100;
        BaseStore::instance().setUser(user);
    }

    // The layer lets go of the host before the host is destroyed, and the global settings pointer
    // is cleared while m_box, freed with the object, still exists.
    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        m_host.reset();
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    void overlayClosesWhenTheCardGoesMidRequest_data() {
        QTest::addColumn<bool>("itemKept");
        QTest::newRow("list keeps the item") << true;
        QTest::newRow("list dropped the item") << false;
    }

    void overlayClosesWhenTheCardGoesMidRequest() {
        QFETCH(bool, itemKept);
        m_server->log().clear();
        // The reply is held back 400 ms, for one request, so the join is still pending when the
        // card is deleted.
        Fault slow = Fault::delay(400);
        slow.times = 1;
        m_server->faults().set(kJoin, slow);

        auto item = std::make_shared<Json>(post());
        auto* card = new CardWidget(item, PostCardOptions{}, m_host.get());
        card->show();
        bool joined = false;
        // 70 is the balance expected after the reply, not a price: the user goes from 100 to 70,
        // not to 30.
        ClubJoin::pick(card, item, 900, QStringLiteral("month"), 70, [&] { joined = true; });
        QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
        delete card;
        // Watches the item without owning it, so the dropped row can show that the pending request
        // does not keep it alive.
        std::weak_ptr<Json> weak = item;
        if (!itemKept)
            item.reset();
        QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, 5000);
        QCOMPARE(m_server->log().entriesFor(kJoin).size(), size_t(1));
        if (itemKept) {
            QCOMPARE(item->at("is_fans").get<qint64>(), qint64(1));
            QVERIFY(joined);
        } else {
            QVERIFY(weak.expired());
            QVERIFY(!joined);
        }
        // The store writer of the reply ran too.
        QCOMPARE(BaseStore::instance().user()->money, qint64(70));
        // The second data row uses the same store and must start from 100 again.
        BaseStore::instance().setMoney(100);
    }

    void busyRequestClosesOnDestruction() {
        auto* busy = new BusyRequest(QStringLiteral("x"));
        QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
        delete busy;
        QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    }

private:
    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_host;
};

QTEST_MAIN(TestFrameClubBusy)
#include "test_frame_club_busy.moc"
