// The follows, the subscriptions, the favourites and the replied comments against the stand-in:
// what they ask for, the unfollow that removes its row without a reload, the favourites' cursor,
// and the unread reset of the replied comments.
#include "core/demo_content.h"
#include "core/user_table.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_collect_child_page.h"
#include "mine/mine_collect_page.h"
#include "mine/mine_follow_page.h"
#include "mine/mine_page.h"
#include "mine/mine_replied_comments_page.h"
#include "mine/mine_reply_comments_child_page.h"
#include "mine/mine_reply_row_delegate.h"
#include "mine/mine_subscribe_page.h"
#include "mine/mine_user_row_delegate.h"
#include "mine_peer_support.h"
#include "store/util_eventbus.h"

#include <QLabel>
#include <QScrollBar>

namespace {

QList<qint64> affs(PagedList* list) {
    QList<qint64> out;
    for (const auto& item : list->model()->items())
        out << item->value("aff", qint64(0));
    return out;
}

} // namespace

class TestMinePeopleLists : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;

    static bool loaded(PagedList* list) {
        return QTest::qWaitFor([list] { return !list->isLoading(); }, 20000);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() {
        f.resetAll();
        // lin_xiaoyu's unread replies and follows as the demo starts them.
        f.server->users().update(1001, [](Json& u) { u["unread_reply"] = 4; });
        DemoContent& content = *f.server->content();
        std::lock_guard lock(content.mutex);
        for (long long to : {1002, 1004, 1008})
            content.follows.insert({1001, to});
    }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // The follows and the subscriptions ask for their page with "page" alone and show one row
    // per user; only the follows have the pill.
    void peopleLists_data() {
        QTest::addColumn<bool>("follows");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::newRow("follows") << true << "/api/user/list_follows"
                                 << QList<qint64>{81002, 81004, 81008};
        QTest::newRow("subscriptions")
            << false << "/api/postclub/list_subscribe" << QList<qint64>{81002};
    }
    void peopleLists() {
        QFETCH(bool, follows);
        QFETCH(QString, path);
        QFETCH(QList<qint64>, rows);
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        BaseWidget* page = follows ? static_cast<BaseWidget*>(new MineFollowPage)
                                   : static_cast<BaseWidget*>(new MineSubscribePage);
        auto* state = MinePeer::open<MinePeopleListState>(f, m_split, page);
        QVERIFY(state);
        QVERIFY(loaded(state->list()));
        QCOMPARE(affs(state->list()), rows);
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Rows);
        const auto sent = MinePeer::params(f, path.toUtf8().constData());
        QVERIFY(!sent.empty());
        QCOMPARE(sent.front().value("page", Json()), Json(1));
        QVERIFY(!sent.front().contains("limit"));
        QCOMPARE(state->title(), Utils::txt(follows ? "wdgz" : "wddy"));
        const Json first = *state->list()->model()->item(0);
        QCOMPARE(!MineUserRowDelegate::layout(first, 600, follows).pill.isNull(), follows);
    }

    // An unfollow sends toggle_follow with the row's aff and removes that row without asking
    // for the list again; the last row gone shows the no-data view.
    void unfollowRemovesTheRow() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        auto* state = MinePeer::open<MineFollowPageState>(f, m_split, new MineFollowPage);
        QVERIFY(state);
        QVERIFY(loaded(state->list()));
        // The short list has asked for its next page by itself and found its end.
        QTRY_VERIFY_WITH_TIMEOUT(state->list()->isNoMore(), 10000);
        f.server->log().clear();
        JsonListModel* model = state->list()->model();
        for (qint64 aff : {81004, 81002, 81008}) {
            const int before = model->size();
            std::shared_ptr<Json> row;
            for (const auto& item : model->items())
                if (item->value("aff", qint64(0)) == aff)
                    row = item;
            QVERIFY(row);
            state->unfollow(row);
            QTRY_COMPARE_WITH_TIMEOUT(model->size(), before - 1, 10000);
            QVERIFY(!affs(state->list()).contains(aff));
            QCOMPARE(MinePeer::params(f, "/api/user/toggle_follow").back().value("aff", Json()),
                     Json(aff));
        }
        QCOMPARE(f.requests("/api/user/toggle_follow").size(), size_t(3));
        QVERIFY(f.requests("/api/user/list_follows").empty());
        QCOMPARE(state->listWidget()->shown(), PagedListWidget::Shown::Empty);
    }

    // A double click on a row's pill is one tap: one request, the row gone, the user not
    // followed again.
    void doubleClickOnThePillUnfollowsOnce() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        auto* state = MinePeer::open<MineFollowPageState>(f, m_split, new MineFollowPage);
        QVERIFY(state);
        QVERIFY(loaded(state->list()));
        QTRY_VERIFY_WITH_TIMEOUT(state->list()->isNoMore(), 10000);
        f.server->log().clear();
        JsonListModel* model = state->list()->model();
        const int before = model->size();
        const qint64 aff = model->item(0)->value("aff", qint64(0));
        RefreshListView* view = state->listWidget()->listView();
        const QModelIndex first = view->model()->index(0, 0);
        QTRY_VERIFY(view->visualRect(first).isValid());
        const QRect rect = view->visualRect(first);
        const QRectF pill = MineUserRowDelegate::layout(*model->item(0), rect.width(), true).pill;
        // As the system delivers it: a click, then the second press as a double click.
        const QPoint at = rect.topLeft() + pill.center().toPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(model->size(), before - 1, 10000);
        QTest::qWait(300);
        QCOMPARE(f.requests("/api/user/toggle_follow").size(), size_t(1));
        QVERIFY(!affs(state->list()).contains(aff));
    }

    // A refused unfollow keeps the row and shows the server's message.
    void refusedUnfollowKeepsTheRow() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        auto* state = MinePeer::open<MineFollowPageState>(f, m_split, new MineFollowPage);
        QVERIFY(state);
        QVERIFY(loaded(state->list()));
        f.server->faults().set("/api/user/toggle_follow", Fault::refusal("关注失败"));
        state->unfollow(state->list()->model()->item(0));
        QTRY_COMPARE_WITH_TIMEOUT(f.toastText(), QStringLiteral("关注失败"), 10000);
        QCOMPARE(state->list()->model()->size(), 3);
    }

    // The favourites send "lastIx" empty first, then the "last_ix" of the latest reply, also
    // on a refresh back to page 1; the posts tab lists the post favourites.
    void favouritesCarryTheCursor() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        auto* state = MinePeer::open<MineCollectPageState>(f, m_split, new MineCollectPage);
        QVERIFY(state);
        CollectChildPage* articles = state->tab(0);
        CollectChildPage* posts = state->tab(1);
        QVERIFY(articles && posts && articles->isArticles() && !posts->isArticles());
        QVERIFY(loaded(articles->list()));
        QVERIFY(loaded(posts->list()));
        QCOMPARE(articles->list()->model()->size(), 15);
        QCOMPARE(posts->list()->model()->size(), 6);
        QCOMPARE(
            MinePeer::params(f, "/api/community/list_favorite").front().value("lastIx", Json()),
            Json(""));

        bool more = false;
        articles->list()->loadMore([&](bool) { more = true; });
        QTRY_VERIFY_WITH_TIMEOUT(more, 10000);
        QCOMPARE(articles->list()->model()->size(), 20);
        bool refreshed = false;
        articles->list()->refresh([&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
        std::vector<Json> sent;
        for (const Json& p : MinePeer::params(f, "/api/contents/list_my_favorite"))
            sent.push_back(
                {{"page", p.value("page", Json())}, {"lastIx", p.value("lastIx", Json())}});
        QCOMPARE(sent.size(), size_t(3));
        QCOMPARE(sent[0], (Json{{"page", 1}, {"lastIx", ""}}));
        QCOMPARE(sent[1], (Json{{"page", 2}, {"lastIx", "L1"}}));
        QCOMPARE(sent[2], (Json{{"page", 1}, {"lastIx", "L2"}}));
        QCOMPARE(articles->list()->model()->size(), 15);
    }

    // A page whose reply brings no "last_ix" empties the cursor: the page after it sends none,
    // not the cursor of the page before. The list is paged by its scroll bar.
    void favouritesPageWithoutCursor() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        f.server->faults().set("/api/contents/list_my_favorite",
                               *Fault::parse("no-last-ix,page:2"));
        auto* state = MinePeer::open<MineCollectPageState>(f, m_split, new MineCollectPage);
        QVERIFY(state);
        CollectChildPage* articles = state->tab(0);
        QVERIFY(loaded(articles->list()));
        QScrollBar* bar = articles->listWidget()->listView()->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), articles->list()->isNoMore()),
                                 10000);
        std::vector<Json> sent;
        for (const Json& p : MinePeer::params(f, "/api/contents/list_my_favorite"))
            sent.push_back(
                {{"page", p.value("page", Json())}, {"lastIx", p.value("lastIx", Json())}});
        QCOMPARE(sent.size(), size_t(3));
        QCOMPARE(sent[0], (Json{{"page", 1}, {"lastIx", ""}}));
        QCOMPARE(sent[1], (Json{{"page", 2}, {"lastIx", "L1"}}));
        QCOMPARE(sent[2], (Json{{"page", 3}, {"lastIx", ""}}));
        QCOMPARE(articles->list()->model()->size(), 20);
    }

    // Opening the replied comments asks each tab's page 1, then resets the unread count once
    // per tab; the store's count goes to 0 and "unread" is fired for each reset.
    void firstPagesResetTheUnreadCount() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        QCOMPARE(BaseStore::instance().user()->unread_reply, 4);
        int unread = 0;
        EventbusSubscription bus = UtilEventbus::instance().on(this, [&](const EventbusClass& e) {
            if (e.name() == QLatin1String("unread"))
                ++unread;
        });
        auto* tab = new MinePage(false);
        auto* state = MinePeer::open<MineRepliedCommentsPageState>(
            f, m_split, new MineRepliedCommentsPage, tab);
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(unread, 2, 20000);
        // The mine tab rebuilds from the store: its badge is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->findChild<QLabel*>(QStringLiteral("mineUnreadBadge")), 5000);
        QCOMPARE(BaseStore::instance().user()->unread_reply, 0);
        QCOMPARE(state->tab(0)->list()->model()->size(), 6);
        QCOMPARE(state->tab(1)->list()->model()->size(), 6);
        const QStringList paths = f.apiPaths();
        const int resetAt = paths.indexOf(QStringLiteral("/api/message/reset_unread_msg"));
        QVERIFY(resetAt > paths.indexOf(QStringLiteral("/api/contents/list_my_comments")) ||
                resetAt > paths.indexOf(QStringLiteral("/api/community/list_my_comments")));
        QCOMPARE(f.requests("/api/message/reset_unread_msg").size(), size_t(2));
    }

    // A short list asks for at most one more page, which comes back empty and ends it; coming
    // to its end again asks for nothing more.
    void shortListsEnd() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        auto* state =
            MinePeer::open<MineRepliedCommentsPageState>(f, m_split, new MineRepliedCommentsPage);
        QVERIFY(state);
        ReplyCommentsChildPage* articles = state->tab(0);
        QVERIFY(loaded(articles->list()));
        QScrollBar* bar = articles->listWidget()->listView()->verticalScrollBar();
        // Rows are measured as they come into view, so the end moves: the bar is dragged to
        // wherever it is until the list has ended.
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), articles->list()->isNoMore()),
                                 10000);
        for (int i = 0; i < 3; ++i) {
            bar->setValue(0);
            QTest::qWait(100);
            bar->setValue(bar->maximum());
            QTest::qWait(200);
        }
        int later = 0;
        for (const Json& p : MinePeer::params(f, "/api/contents/list_my_comments"))
            later += p.value("page", 0) > 1 ? 1 : 0;
        QCOMPARE(later, 1);
        QCOMPARE(articles->list()->model()->size(), 6);
    }

    // A failed first page shows the error view and sends no reset; the count stays.
    void failedFirstPageKeepsTheCount() {
        QVERIFY(MinePeer::logInAndLoad(f, "lin_xiaoyu"));
        f.server->faults().set("/api/contents/list_my_comments", Fault::of(Fault::Kind::Html));
        f.server->faults().set("/api/community/list_my_comments", Fault::of(Fault::Kind::Html));
        auto* state =
            MinePeer::open<MineRepliedCommentsPageState>(f, m_split, new MineRepliedCommentsPage);
        QVERIFY(state);
        QVERIFY(loaded(state->tab(0)->list()));
        QVERIFY(loaded(state->tab(1)->list()));
        QCOMPARE(state->tab(0)->listWidget()->shown(), PagedListWidget::Shown::Error);
        QTest::qWait(300);
        QVERIFY(f.requests("/api/message/reset_unread_msg").empty());
        QCOMPARE(BaseStore::instance().user()->unread_reply, 4);
    }

    // The rows' parts: the "@" prefix only for a reply to a reply, the content routes by tab,
    // and an empty date for a content without one.
    void replyRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("date");
        QTest::newRow("reply to a comment, article")
            << R"({"parent":0,"reply_author":"林","cid":10003,"contents":{"created":"2026-01-02 10:00:00"}})"
            << false << ""
            << "/homecontentdetailpage/10003" << true;
        QTest::newRow("reply to a reply, post")
            << R"({"parent":5,"reply_author":"林小雨","cid":"60004"})" << true << "@林小雨  "
            << "/hometopicdetailpage/60004" << false;
        QTest::newRow("zero date")
            << R"({"parent":1,"cid":7,"contents":{"created":"0000-00-00"}})" << true << "@  "
            << "/hometopicdetailpage/7" << false;
    }
    void replyRows() {
        QFETCH(QString, row);
        QFETCH(bool, posts);
        QFETCH(QString, prefix);
        QFETCH(QString, route);
        QFETCH(bool, date);
        const Json item = Json::parse(row.toStdString());
        QCOMPARE(MineReplyRowDelegate::prefixOf(item), prefix);
        QCOMPARE(MineReplyRowDelegate::contentRoute(item, posts), route);
        QCOMPARE(!MineReplyRowDelegate::dateText(item).isEmpty(), date);
    }
};

QTEST_MAIN(TestMinePeopleLists)
#include "test_mine_people_lists.moc"
