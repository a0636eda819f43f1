// The paged list pattern over a painted list view and the pull-to-refresh container: pages come
// from the stand-in over real TLS through the service client.
#include "net_test_support.h"

#include "api/api_call.h"
#include "lists/card_delegate.h"
#include "lists/easy_pull_refresh.h"
#include "lists/json_list_model.h"
#include "lists/list_reply.h"
#include "lists/page_cache_mixin.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/pageviewmixin.h"
#include "lists/refresh_list_view.h"
#include "net/network_http.h"
#include "text/text_table.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWheelEvent>

using namespace NetTest;

namespace {

const char* kFeed = "/api/test/feed";
constexpr int kPageSize = 15;

// A card of fixed height that counts how often it is measured.
class CountingCard : public CardDelegate {
public:
    using CardDelegate::CardDelegate;
    mutable int measured = 0;
    int cardHeight(const Json&, int) const override {
        ++measured;
        return 60;
    }
    void paintCard(QPainter* p, const QRect& rect, const Json& item,
                   const QModelIndex&) const override {
        p->drawText(rect, Qt::AlignCenter, QString::fromStdString(item.value("title", "")));
    }
};

// The screen's request: "page" to the feed; the rows are the reply's "data"."list".
PagedList::Fetch feedFetch() {
    return [](int page, QObject* context, std::function<void(PagedList::Page)> done) {
        ApiCall::postRaw(
            QString::fromLatin1(kFeed), Json{{"page", page}}, context,
            [done](std::optional<RawResponseModel> reply) {
                done(listPageOf(std::move(reply), {.accept = [](const RawResponseModel& r) {
                                    return r.status == 1;
                                }}));
            });
    };
}

void wheel(QWidget* viewport, int delta) {
    const QPointF at(viewport->width() / 2.0, 20);
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

void mouse(QWidget* viewport, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

void dragDown(QWidget* viewport, double distance) {
    QPointF at(viewport->width() / 2.0, 30);
    mouse(viewport, QEvent::MouseButtonPress, at);
    for (int i = 1; i <= 10; ++i)
        mouse(viewport, QEvent::MouseMove, at + QPointF(0, distance * i / 10));
    mouse(viewport, QEvent::MouseButtonRelease, at + QPointF(0, distance));
}

} // namespace

class TestPagedLists : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    int m_total = 40;

    std::vector<int> pagesAsked() {
        std::vector<int> pages;
        for (const Json& e : m_server->log().entriesFor(kFeed))
            pages.push_back(e["params"].value("page", 0));
        return pages;
    }

    std::unique_ptr<PagedListWidget> makeList(CountingCard** card = nullptr) {
        auto list = new PagedList(feedFetch());
        auto widget = std::make_unique<PagedListWidget>(
            list,
            [card](RefreshListView* view) {
                auto* d = new CountingCard(view);
                if (card)
                    *card = d;
                return d;
            },
            PagedListWidget::Options{});
        list->setParent(widget.get());
        widget->resize(400, 600);
        widget->show();
        return widget;
    }

    static PullRefreshBase* pull(PagedListWidget& w) { return w.container()->container(); }

    static void scrollToEnd(PagedListWidget& w) {
        QScrollBar* bar = w.listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        m_server->routes().add(kFeed, [this](const RouteTable::Request& req) {
            const int page = req.params.value("page", 1);
            Json list = Json::array();
            for (int i = (page - 1) * kPageSize; i < std::min(m_total, page * kPageSize); ++i)
                list.push_back({{"id", i + 1}, {"title", "第" + std::to_string(i + 1) + "条"}});
            return RouteTable::ok({{"list", list}});
        });
    }

    void init() {
        m_server->log().clear();
        m_server->faults().clearAll();
        m_total = 40;
    }

    void cleanupTestCase() {
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    // Pages come in order from 1; load-more inserts rows (the model is never reset for it), an
    // empty page ends the list; a wheel turned up past the top refreshes, which replaces the
    // rows with page 1 and lifts the end. Items held from before stay valid throughout.
    void loadMoreAppendsAndWheelRefreshReplaces() {
        CountingCard* card = nullptr;
        auto w = makeList(&card);
        JsonListModel* model = w->list()->model();
        // The loading placeholder stands until the first page.
        QVERIFY(w->current() != w->container());
        w->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(model->size(), kPageSize, 10000);
        QCOMPARE(w->current(), static_cast<QWidget*>(w->container()));
        const JsonListModel::Item first = model->item(0);

        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        scrollToEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(model->size(), 2 * kPageSize, 10000);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted[0][1].toInt(), kPageSize);
        QCOMPARE(inserted[0][2].toInt(), 2 * kPageSize - 1);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->footerState(), PullState::Idle, 5000);
        scrollToEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(model->size(), m_total, 10000);
        scrollToEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->footerState(), PullState::NoMore, 10000);
        QCOMPARE(reset.count(), 0);
        QVERIFY(w->list()->isNoMore());
        QCOMPARE(pull(*w)->footer()->text(), QStringLiteral("-----我是有底线的-----"));
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 3, 4}));
        // Each row was measured once, however often the list laid itself out.
        QCOMPARE(card->measured, m_total);

        // At the end nothing more is asked for, however the list is scrolled.
        QScrollBar* bar = w->listView()->verticalScrollBar();
        bar->setValue(0);
        scrollToEnd(*w);
        QTest::qWait(200);
        QCOMPARE(pagesAsked().size(), size_t(4));

        m_total = 20;
        // Slow enough for the running state to be seen.
        Fault slow = Fault::delay(300);
        slow.times = 1;
        m_server->faults().set(kFeed, slow);
        bar->setValue(0);
        QWidget* viewport = w->listView()->viewport();
        wheel(viewport, 120);
        QCOMPARE(pull(*w)->headerState(), PullState::Pulling);
        QCOMPARE(pull(*w)->header()->text(), QStringLiteral("下拉刷新"));
        wheel(viewport, 120);
        QCOMPARE(pull(*w)->headerState(), PullState::Armed);
        QCOMPARE(pull(*w)->header()->text(), QStringLiteral("释放刷新"));
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->headerState(), PullState::Running, 2000);
        QCOMPARE(pull(*w)->header()->text(), QStringLiteral("加载中"));
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->headerState(), PullState::Succeeded, 10000);
        QCOMPARE(pull(*w)->header()->text(), QStringLiteral("成功"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model->size(), kPageSize);
        QCOMPARE(w->list()->page(), 1);
        QVERIFY(!w->list()->isNoMore());
        QVERIFY(pull(*w)->footerState() != PullState::NoMore);
        QCOMPARE(pagesAsked().back(), 1);
        QCOMPARE(model->rowOf(first.get()), -1);
        QCOMPARE(first->value("title", ""), std::string("第1条"));
        // The result shows for a second, then the header closes.
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->headerState(), PullState::Idle, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->pullOffset(), 0, 2000);

        // After the refresh the end is open again: the footer loads the next page.
        scrollToEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(model->size(), 20, 10000);
    }

    // Dragging the list down at its top past the trigger refreshes; a shorter drag springs back
    // and asks nothing.
    // Scrolled to the end by its scroll bar, the list asks each later page once and shows it: the
    // scroll range grows to the new rows and the last row can be reached. Also when the model is
    // set on the view a second time, as a card delegate does when it attaches itself.
    void scrollBarReachesEveryPage_data() {
        QTest::addColumn<bool>("modelSetAgain");
        QTest::newRow("model set once") << false;
        QTest::newRow("model set again") << true;
    }
    void scrollBarReachesEveryPage() {
        QFETCH(bool, modelSetAgain);
        auto w = makeList();
        RefreshListView* view = w->listView();
        if (modelSetAgain)
            view->setModel(w->list()->model());
        w->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), kPageSize, 10000);
        QScrollBar* bar = view->verticalScrollBar();
        const auto lastRowReachable = [&] {
            bar->setValue(bar->maximum());
            const int last = w->list()->model()->size() - 1;
            return view->viewport()->rect().intersects(
                view->visualRect(view->model()->index(last, 0)));
        };
        for (const int shown : {2 * kPageSize, m_total}) {
            scrollToEnd(*w);
            QTRY_COMPARE_WITH_TIMEOUT(w->list()->model()->size(), shown, 10000);
            // The view heard the new rows: its range covers them (60 px each) and the last one
            // is reached.
            QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() >= shown * 60 - view->viewport()->height(),
                                     5000);
            QTRY_VERIFY_WITH_TIMEOUT(lastRowReachable(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!w->list()->isLoading(), 5000);
        }
        scrollToEnd(*w);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->footerState(), PullState::NoMore, 10000);
        QCOMPARE(view->model()->rowCount(), m_total);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 3, 4}));
    }

    void dragDownAtTheTop() {
        auto w = makeList();
        w->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(w->list()->model()->size(), kPageSize, 10000);
        QWidget* viewport = w->listView()->viewport();
        const size_t before = pagesAsked().size();

        dragDown(viewport, 60);
        QCOMPARE(pull(*w)->headerState(), PullState::Idle);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->pullOffset(), 0, 2000);
        QTest::qWait(100);
        QCOMPARE(pagesAsked().size(), before);

        dragDown(viewport, 200);
        QCOMPARE(pull(*w)->headerState(), PullState::Running);
        QTRY_COMPARE_WITH_TIMEOUT(pull(*w)->headerState(), PullState::Succeeded, 10000);
        QCOMPARE(pagesAsked().size(), before + 1);
        QCOMPARE(pagesAsked().back(), 1);
    }

    // What the user sees in every state: the loading placeholder while the first page is on its
    // way, the network-error placeholder (never a spinner for good) when it fails, a retry that
    // asks for the same page and shows the rows, the rows kept when a later page fails and that
    // page asked again by the next load, and the no-data placeholder for an empty list.
    void everyStateAsTheUserSeesIt() {
        using Shown = PagedListWidget::Shown;
        Fault failOnce = Fault::of(Fault::Kind::BadGateway);
        failOnce.times = 1;
        m_server->faults().set(kFeed, failOnce);
        auto w = makeList();
        QCOMPARE(w->shown(), Shown::Loading);
        w->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(w->shown(), Shown::Error, 10000);
        QVERIFY(!w->list()->isLoading());
        QVERIFY(w->current()->isVisible());

        Fault slow = Fault::delay(300);
        slow.times = 1;
        m_server->faults().set(kFeed, slow);
        w->list()->retry();
        QCOMPARE(w->shown(), Shown::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(w->shown(), Shown::Rows, 10000);
        QCOMPARE(w->list()->model()->size(), kPageSize);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 1}));

        m_server->faults().set(kFeed, failOnce);
        bool answered = false;
        w->list()->loadMore([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QCOMPARE(w->shown(), Shown::Rows);
        QCOMPARE(w->list()->model()->size(), kPageSize);
        answered = false;
        w->list()->loadMore([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QCOMPARE(w->list()->model()->size(), 2 * kPageSize);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 1, 2, 2}));

        // A failed refresh leaves the rows and their paging: the next load asks for page 3.
        m_server->faults().set(kFeed, failOnce);
        bool refreshed = false;
        w->list()->refresh([&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
        QCOMPARE(w->shown(), Shown::Rows);
        QCOMPARE(w->list()->model()->size(), 2 * kPageSize);
        answered = false;
        w->list()->loadMore([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QCOMPARE(pagesAsked().back(), 3);

        m_total = 0;
        auto empty = makeList();
        empty->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(empty->shown(), Shown::Empty, 10000);
    }

    // A list call's reply as a page.
    void listPageOfReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("onlyStatusOne");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows");
        QTest::newRow("no reply") << ""
                                  << "list" << false << false << 0;
        QTest::newRow("rows under list") << R"({"status":1,"data":{"list":[{"id":1},{"id":2}]}})"
                                         << "list" << false << true << 2;
        QTest::newRow("rows under another key") << R"({"status":1,"data":{"items":[{"id":1}]}})"
                                                << "items" << false << true << 1;
        QTest::newRow("data is the rows") << R"({"status":1,"data":[{"id":1}]})"
                                          << "list" << false << true << 1;
        QTest::newRow("key left out") << R"({"status":1,"data":{"total":0}})"
                                      << "list" << false << true << 0;
        QTest::newRow("key holds a map") << R"({"status":1,"data":{"list":{"id":1}}})"
                                         << "list" << false << false << 0;
        QTest::newRow("no data") << R"({"status":1})"
                                 << "list" << false << false << 0;
        QTest::newRow("status refused by the rule")
            << R"({"status":0,"msg":"x","data":{"list":[{"id":1}]}})"
            << "list" << true << false << 0;
        QTest::newRow("status accepted by the rule") << R"({"status":1,"data":{"list":[{"id":1}]}})"
                                                     << "list" << true << true << 1;
    }
    void listPageOfReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, key);
        QFETCH(bool, onlyStatusOne);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        std::optional<RawResponseModel> model;
        if (!reply.isEmpty())
            model = RawResponseModel::fromJson(Json::parse(reply.toStdString()));
        ListReplyRule rule{.key = key.toStdString()};
        if (onlyStatusOne)
            rule.accept = [](const RawResponseModel& r) { return r.status == 1; };
        const PagedList::Page page = listPageOf(model, rule);
        QCOMPARE(page.ok, ok);
        QCOMPARE(int(page.rows.size()), rows);
        if (rows > 0)
            QCOMPARE(page.rows[0].value("id", 0), 1);
    }

    // A page still on its way when a refresh starts is not appended to the refreshed rows.
    void pageOfTheOldListIsDropped() {
        auto w = makeList();
        w->list()->load();
        QTRY_COMPARE_WITH_TIMEOUT(w->list()->model()->size(), kPageSize, 10000);
        Fault slow = Fault::delay(600);
        slow.times = 1;
        m_server->faults().set(kFeed, slow);
        std::optional<bool> loadAnswer;
        w->list()->loadMore([&](bool noMore) { loadAnswer = noMore; });
        QTest::qWait(100);
        bool refreshed = false;
        w->list()->refresh([&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed && loadAnswer.has_value(), 10000);
        QCOMPARE(*loadAnswer, false);
        QCOMPARE(w->list()->model()->size(), kPageSize);
        QCOMPARE(w->list()->model()->item(kPageSize - 1)->value("id", 0), kPageSize);
    }

    // Without a refresh action there is no header and the wheel scrolls as usual; without a load
    // action there is no footer.
    void actionsDecideHeaderAndFooter() {
        QStandardItemModel rows(50, 1);
        auto* onlyLoad = new RefreshListView;
        onlyLoad->setModel(&rows);
        int loads = 0;
        EasyPullRefresh loadOnly(onlyLoad, {.onLoad = [&](auto done) {
                                     ++loads;
                                     done(PullRefreshBase::LoadResult::More);
                                 }});
        loadOnly.resize(300, 300);
        loadOnly.show();
        QVERIFY(!loadOnly.container()->header());
        QVERIFY(loadOnly.container()->footer());
        wheel(onlyLoad->viewport(), 240);
        QCOMPARE(loadOnly.container()->pullOffset(), 0);
        onlyLoad->verticalScrollBar()->setValue(onlyLoad->verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(loads, 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(loadOnly.container()->footerState(), PullState::Idle, 2000);

        auto* onlyRefresh = new RefreshListView;
        onlyRefresh->setModel(&rows);
        EasyPullRefresh refreshOnly(onlyRefresh, {.onRefresh = [](auto done) { done(true); }});
        refreshOnly.resize(300, 300);
        refreshOnly.show();
        QVERIFY(refreshOnly.container()->header());
        QVERIFY(!refreshOnly.container()->footer());
        QCOMPARE(onlyRefresh->footerExtent(), 0);
    }

    // The container of the other platforms takes its footer texts from the interface table.
    void otherPlatformFooterTexts() {
        QStandardItemModel rows(3, 1);
        auto* view = new RefreshListView;
        view->setModel(&rows);
        EasyPullRefresh other(view,
                              {.onRefresh = [](auto done) { done(true); },
                               .onLoad = [](auto done) { done(PullRefreshBase::LoadResult::End); },
                               .platform = EasyPullRefresh::Platform::Other});
        other.resize(300, 300);
        other.show();
        QTRY_COMPARE_WITH_TIMEOUT(other.container()->footerState(), PullState::NoMore, 2000);
        QCOMPARE(other.container()->footer()->text(), Utils::txt(QStringLiteral("wydx")));
        QCOMPARE(other.container()->header()->height(), 80);
    }

    // A long list measures only the rows it reaches: the first screenful at once, the rest in
    // idle slices; places, hits and the scroll range agree with the rows' own heights. Rows side
    // by side (a wrapping flow) are laid out by the base view.
    void longListsAreMeasuredAsReached() {
        QStandardItemModel rows(10000, 1);
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.setData(rows.index(r, 0), QSize(100, 40 + r % 3 * 10), Qt::SizeHintRole);
        RefreshListView view;
        view.setModel(&rows);
        view.resize(300, 400);
        view.show();
        // Before the event loop runs: waiting for the window lets the idle slices run meanwhile,
        // as many as a loaded machine takes to show it.
        QCoreApplication::sendPostedEvents();
        QVERIFY(view.measuredRows() < 200);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto topOf = [](int row) {
            return (row / 3) * 150 + (row % 3 == 1 ? 40 : row % 3 == 2 ? 90 : 0);
        };
        QCOMPARE(view.visualRect(rows.index(500, 0)).top(), topOf(500));
        QCOMPARE(view.visualRect(rows.index(500, 0)).height(), 40 + 500 % 3 * 10);
        view.scrollTo(rows.index(7000, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(view.indexAt(QPoint(10, 5)).row(), 7000);
        QTRY_COMPARE_WITH_TIMEOUT(view.measuredRows(), 10000, 5000);
        QCOMPARE(view.contentHeight(), topOf(9999) + 40 + 9999 % 3 * 10);
        QCOMPARE(view.verticalScrollBar()->maximum(),
                 view.contentHeight() - view.viewport()->height());

        RefreshListView side;
        QStandardItemModel cells(6, 1);
        for (int r = 0; r < 6; ++r)
            cells.setData(cells.index(r, 0), QSize(100, 50), Qt::SizeHintRole);
        side.setModel(&cells);
        side.setFlow(QListView::LeftToRight);
        side.setWrapping(true);
        side.resize(260, 300);
        side.show();
        QVERIFY(QTest::qWaitForWindowExposed(&side));
        QCOMPARE(side.visualRect(cells.index(1, 0)).top(),
                 side.visualRect(cells.index(0, 0)).top());
        QVERIFY(side.visualRect(cells.index(2, 0)).top() >
                side.visualRect(cells.index(0, 0)).top());
    }

    // The keep-alive wrappers show their child filling them and ask to be kept.
    void keepAliveWrappers() {
        auto* a = new QWidget;
        auto* b = new QWidget;
        PageViewMixin view(a);
        PageCacheMixin cache(b);
        QWidget plain;
        QVERIFY(PageViewMixin::keepsAlive(&view));
        QVERIFY(PageViewMixin::keepsAlive(&cache));
        QVERIFY(!PageViewMixin::keepsAlive(&plain));
        view.resize(200, 100);
        view.show();
        QCOMPARE(a->geometry(), QRect(0, 0, 200, 100));
        QCOMPARE(cache.child(), b);
    }
};

QTEST_MAIN(TestPagedLists)
#include "test_paged_lists.moc"
