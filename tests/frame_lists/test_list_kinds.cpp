// Lists of each real card kind paged through the real view against the stand-in: the user
// scrolls by the scroll bar, taps the footer, and the server sees each page asked once.
#include "net_test_support.h"

#include "api/api_call.h"
#include "cards/content_card_delegate.h"
#include "lists/easy_pull_refresh.h"
#include "lists/list_controller.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_reply_row_delegate.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "widgets/tap_rule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

using namespace NetTest;

namespace {

const char* kFeed = "/api/test/cards";
constexpr int kPageSize = 15;

enum class Kind { News, Post, MineReply };

// One row of `kind`; `long` rows carry a text several lines long.
Json rowOf(Kind kind, int id, bool tall) {
    std::string text = "第" + std::to_string(id) + "条";
    if (tall)
        for (int i = 0; i < 12; ++i)
            text += "，一段足够长的文字让这一行折成好几行";
    switch (kind) {
    case Kind::News:
        return {
            {"id", id}, {"title", text}, {"created", 1700000000}, {"type", "post"}, {"cid", id}};
    case Kind::Post:
        return {{"id", id},
                {"title", text},
                {"content", text},
                {"user", {{"nickname", "用户" + std::to_string(id)}}}};
    case Kind::MineReply:
        return {{"id", id},
                {"text", text},
                {"parent", 0},
                {"contents", {{"id", id}, {"title", "内容" + std::to_string(id)}}}};
    }
    return {};
}

CardDelegate* delegateOf(Kind kind, RefreshListView* view) {
    switch (kind) {
    case Kind::News:
        return new ContentCardDelegate(ContentCardDelegate::Kind::News, view);
    case Kind::Post:
        return new ContentCardDelegate(ContentCardDelegate::Kind::Post, view);
    case Kind::MineReply:
        return new MineReplyRowDelegate(view, false);
    }
    return nullptr;
}

// A click at the middle of `w`, given to the widget a real click there would reach: the deepest
// one under the point that takes mouse events.
void click(QWidget* w) {
    QWidget* window = w->window();
    const QPoint inWindow = w->mapTo(window, w->rect().center());
    QWidget* target = window->childAt(inWindow);
    QVERIFY(target);
    const QPointF at = target->mapFrom(window, inWindow);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
}

// Counts the paints and layout requests a widget gets.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint || e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

// Keeps the region of every paint a widget gets.
class PaintRegions : public QObject {
public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

// The list's own delegate, counting the rows it paints.
class CountingDelegate : public QAbstractItemDelegate {
public:
    CountingDelegate(QAbstractItemDelegate* real, QObject* parent)
        : QAbstractItemDelegate(parent), m_real(real) {}
    mutable int painted = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        ++painted;
        m_real->paint(p, o, i);
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return m_real->sizeHint(o, i);
    }

private:
    QAbstractItemDelegate* m_real;
};

int areaOf(const QRegion& region) {
    int area = 0;
    for (const QRect& r : region)
        area += r.width() * r.height();
    return area;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestListKinds : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    int m_total = 40;
    bool m_tallFirst = false;
    Kind m_kind = Kind::News;

    std::vector<int> pagesAsked() {
        std::vector<int> pages;
        for (const Json& e : m_server->log().entriesFor(kFeed))
            pages.push_back(e["params"].value("page", 0));
        return pages;
    }

    struct Screen {
        ListController* controller;
        std::unique_ptr<PagedListWidget> widget;
        PagedList* list() const { return controller->list(); }
        RefreshListView* view() const { return widget->listView(); }
        PullRefreshBase* pull() const { return widget->container()->container(); }
        QScrollBar* bar() const { return view()->verticalScrollBar(); }
    };

    Screen open(Kind kind, QSize size = {420, 668}, QColor background = {}) {
        return open(kind, size, PagedListWidget::Options{.background = background});
    }
    Screen open(Kind kind, QSize size, PagedListWidget::Options options) {
        m_kind = kind;
        auto* controller = new ListController(
            {.limit = kPageSize}, [](const Json& params, QObject* context, RawDone done) {
                ApiCall::postRaw(QString::fromLatin1(kFeed), params, context, std::move(done));
            });
        auto widget = std::make_unique<PagedListWidget>(
            controller->list(), [kind](RefreshListView* view) { return delegateOf(kind, view); },
            options);
        controller->setParent(widget.get());
        widget->resize(size);
        widget->show();
        controller->list()->load();
        return {controller, std::move(widget)};
    }

    // The scroll range ends where the rows and the footer strip end, and the last row can be
    // brought into the viewport.
    static bool rangeFitsRows(const Screen& s) {
        RefreshListView* view = s.view();
        const int end = view->contentHeight() + view->footerExtent();
        if (s.bar()->maximum() != std::max(0, end - view->viewport()->height()))
            return false;
        s.bar()->setValue(s.bar()->maximum());
        const int last = s.list()->model()->size() - 1;
        const QRect row = view->visualRect(view->model()->index(last, 0));
        return row.isValid() && view->viewport()->rect().contains(row);
    }

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        TapRule::install();
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        m_server->routes().add(kFeed, [this](const RouteTable::Request& req) {
            const int page = req.params.value("page", 1);
            Json list = Json::array();
            for (int i = (page - 1) * kPageSize; i < std::min(m_total, page * kPageSize); ++i)
                list.push_back(rowOf(m_kind, i + 1, i == 0 && m_tallFirst));
            return RouteTable::ok({{"list", list}});
        });
    }

    void init() {
        m_server->log().clear();
        m_server->faults().clearAll();
        m_total = 40;
        m_tallFirst = false;
    }

    void cleanupTestCase() {
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    void kinds_data() {
        QTest::addColumn<Kind>("kind");
        // Whether a longer text makes a taller row (article cards have a fixed height).
        QTest::addColumn<bool>("textGrows");
        QTest::newRow("news card") << Kind::News << false;
        QTest::newRow("post card") << Kind::Post << true;
        QTest::newRow("mine reply row") << Kind::MineReply << true;
    }

    // Dragging the scroll bar to the end, again and again, asks every page once, in order, and
    // stops at the end; after each page the range fits the rows and the last row is reached. A
    // refresh whose first row is taller moves the second row down under it.
    void scrollBarReachesTheEnd_data() { kinds_data(); }
    void scrollBarReachesTheEnd() {
        QFETCH(Kind, kind);
        Screen s = open(kind);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        for (int page = 2; page <= 3; ++page) {
            QTRY_VERIFY_WITH_TIMEOUT((s.bar()->setValue(s.bar()->maximum()),
                                      s.list()->page() >= page && !s.list()->isBusy()),
                                     10000);
            QTRY_VERIFY_WITH_TIMEOUT(rangeFitsRows(s), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            (s.bar()->setValue(s.bar()->maximum()), s.pull()->footerState() == PullState::NoMore),
            10000);
        for (int i = 0; i < 3; ++i) {
            s.bar()->setValue(0);
            QTest::qWait(50);
            s.bar()->setValue(s.bar()->maximum());
            QTest::qWait(100);
        }
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(s.list()->model()->size(), m_total);
        QVERIFY(rangeFitsRows(s));

        QFETCH(bool, textGrows);
        if (!textGrows)
            return;
        m_tallFirst = true;
        s.bar()->setValue(0);
        bool refreshed = false;
        s.list()->refresh([&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(s.view()->visualRect(s.view()->model()->index(0, 0)).height() >
                                     s.view()->visualRect(s.view()->model()->index(1, 0)).height(),
                                 5000);
        const QRect first = s.view()->visualRect(s.view()->model()->index(0, 0));
        const QRect second = s.view()->visualRect(s.view()->model()->index(1, 0));
        QVERIFY(second.top() > first.bottom());
    }

    // A short list of tall rows that just overflows the viewport stands still: its scroll bar
    // coming in measures nothing again, and nothing is laid out or painted while nobody moves.
    void stillListIsStill_data() { kinds_data(); }
    void stillListIsStill() {
        QFETCH(Kind, kind);
        m_total = 6;
        m_tallFirst = false;
        Screen s = open(kind);
        QTRY_VERIFY_WITH_TIMEOUT(
            (s.bar()->setValue(s.bar()->maximum()), s.pull()->footerState() == PullState::NoMore),
            10000);
        // Once every row is measured and the last paint is done, nothing more happens.
        QTRY_COMPARE_WITH_TIMEOUT(s.view()->measuredRows(), m_total, 5000);
        QTest::qWait(500);
        PaintCounter counter;
        s.view()->viewport()->installEventFilter(&counter);
        s.view()->installEventFilter(&counter);
        QTest::qWait(2000);
        QCOMPARE(counter.count, 0);
        QCOMPARE(s.view()->measuredRows(), m_total);
        QVERIFY(rangeFitsRows(s));
    }

    // On a list that knows the colour behind it, what is already drawn is not drawn again: a
    // scroll step under the pointer paints the strip that comes in (no row for a hover look the
    // rows do not have), a page appended under the rows in view paints from where they end, and
    // two rows updated far apart paint those two rows, not all between them.
    void paintsOnlyWhatChanged() {
        Screen s = open(Kind::Post, {420, 668}, Qt::white);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        QWidget* viewport = s.view()->viewport();
        QTRY_VERIFY_WITH_TIMEOUT(s.view()->measuredRows() == kPageSize, 5000);
        QTest::qWait(100);
        const int width = viewport->width();
        QCursor::setPos(viewport->mapToGlobal(viewport->rect().center()));
        QCOMPARE(viewport->mapFromGlobal(QCursor::pos()), viewport->rect().center());

        PaintRegions paints;
        viewport->installEventFilter(&paints);
        constexpr int kStep = 37;
        for (int i = 0; i < 12; ++i) {
            s.bar()->setValue(s.bar()->value() + kStep);
            QTest::qWait(20);
        }
        QVERIFY(!paints.regions.empty());
        for (const QRegion& r : paints.regions)
            QVERIFY2(areaOf(r) <= kStep * width, qPrintable(QString::number(areaOf(r) / width)));

        // The footer in view asks for page 2; it goes in under the last row.
        m_server->faults().set(kFeed, Fault::delay(300));
        QTRY_VERIFY_WITH_TIMEOUT((s.bar()->setValue(s.bar()->maximum()), s.list()->isBusy()),
                                 10000);
        s.bar()->setValue(s.bar()->maximum());
        QTest::qWait(50);
        const int rowsEnd = s.view()->contentBottom();
        QVERIFY(rowsEnd < viewport->height());
        paints.regions.clear();
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 2, 10000);
        QTest::qWait(100);
        QVERIFY(!paints.regions.empty());
        for (const QRegion& r : paints.regions)
            QVERIFY2(
                r.boundingRect().top() >= rowsEnd,
                qPrintable(QStringLiteral("%1 above %2").arg(r.boundingRect().top()).arg(rowsEnd)));

        auto* counting = new CountingDelegate(s.view()->itemDelegate(), s.view());
        s.view()->setItemDelegate(counting);
        QTest::qWait(100);
        const QModelIndex top = s.view()->indexAt(QPoint(width / 2, 1));
        const QModelIndex bottom = s.view()->indexAt(QPoint(width / 2, viewport->height() - 80));
        QVERIFY(top.isValid() && bottom.isValid() && bottom.row() - top.row() >= 3);
        counting->painted = 0;
        s.view()->update(top);
        s.view()->update(bottom);
        QTRY_VERIFY_WITH_TIMEOUT(counting->painted > 0, 2000);
        QTest::qWait(50);
        QCOMPARE(counting->painted, 2);
    }

    // A failed later page keeps the rows and ends the footer in its failure state; a double
    // click on it asks that page once more, and it comes.
    void failedPageIsRetriedFromTheFooter_data() { kinds_data(); }
    void failedPageIsRetriedFromTheFooter() {
        QFETCH(Kind, kind);
        Screen s = open(kind);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        Fault fail = Fault::of(Fault::Kind::BadGateway);
        fail.page = 2;
        fail.times = 1;
        m_server->faults().set(kFeed, fail);
        QTRY_VERIFY_WITH_TIMEOUT(
            (s.bar()->setValue(s.bar()->maximum()), s.pull()->footerState() == PullState::Failed),
            10000);
        QCOMPARE(s.pull()->footer()->text(), QStringLiteral("失败"));
        QCOMPARE(s.widget->shown(), PagedListWidget::Shown::Rows);
        QCOMPARE(s.list()->model()->size(), kPageSize);
        // Scrolling about does not ask again by itself.
        s.bar()->setValue(0);
        QTest::qWait(100);
        s.bar()->setValue(s.bar()->maximum());
        QTest::qWait(300);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2}));

        Fault slow = Fault::delay(300);
        slow.times = 1;
        m_server->faults().set(kFeed, slow);
        click(s.pull()->footer());
        click(s.pull()->footer());
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 2, 10000);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 2}));
        QCOMPARE(s.list()->model()->size(), 2 * kPageSize);
    }

    // The second click of a double click on a retry (the failed footer, or the error view of a
    // failed first page) belongs to that tap: it does not open the card that the page it asked
    // for brought under the pointer; a later click does.
    void doubleClickOnARetryOpensNothing_data() {
        QTest::addColumn<int>("failedPage");
        QTest::newRow("failed footer") << 2;
        QTest::newRow("error view") << 1;
    }
    void doubleClickOnARetryOpensNothing() {
        QFETCH(int, failedPage);
        QStringList opened;
        auto jump = std::exchange(Utils::hooks().jumpRoute,
                                  [&](QWidget*, const QString& route) { opened << route; });
        Fault fail = Fault::of(Fault::Kind::BadGateway);
        fail.page = failedPage;
        fail.times = 1;
        m_server->faults().set(kFeed, fail);
        Screen s = open(Kind::News);
        QWidget* retry = nullptr;
        if (failedPage == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(s.widget->shown(), PagedListWidget::Shown::Error, 10000);
            retry = s.widget->current();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT((s.bar()->setValue(s.bar()->maximum()),
                                      s.pull()->footerState() == PullState::Failed),
                                     10000);
            retry = s.pull()->footer();
        }
        QWidget* window = retry->window();
        const QPoint at = retry->mapTo(window, retry->rect().center());
        // A double-click time longer than any page takes to come, so that the second click is
        // checked on a slow machine too.
        QStyleHints* hints = QGuiApplication::styleHints();
        const int normal = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(60000);
        click(retry);
        QElapsedTimer since;
        since.start();
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), failedPage, 10000);
        QTRY_COMPARE(s.widget->shown(), PagedListWidget::Shown::Rows);
        // Each event to the widget under the pointer at its time.
        const auto clickAt = [&](bool second) {
            QWidget* target = window->childAt(at);
            QVERIFY(target);
            const QPoint local = target->mapFrom(window, at);
            if (second)
                QTest::mouseDClick(target, Qt::LeftButton, {}, local);
            else
                QTest::mousePress(target, Qt::LeftButton, {}, local);
            QTest::mouseRelease(target, Qt::LeftButton, {}, local);
        };
        // The page came within the double-click time: the second click (the window system's
        // double click) is still the first tap.
        QVERIFY(since.elapsed() < 50000);
        clickAt(true);
        hints->setMouseDoubleClickInterval(normal);
        QCOMPARE(opened, QStringList());
        // Once the double-click time has passed, a click is a tap of its own.
        QTRY_VERIFY_WITH_TIMEOUT(since.elapsed() > normal + 50, normal + 5000);
        clickAt(false);
        QCOMPARE(opened.size(), 1);
        Utils::hooks().jumpRoute = std::move(jump);
    }

    // A failed first page shows the error placeholder; a double click on its retry sends one
    // request, and the rows come.
    void failedFirstPageRetriedOnce() {
        Fault fail = Fault::of(Fault::Kind::BadGateway);
        fail.times = 1;
        m_server->faults().set(kFeed, fail);
        Screen s = open(Kind::News);
        QTRY_COMPARE_WITH_TIMEOUT(s.widget->shown(), PagedListWidget::Shown::Error, 10000);
        Fault slow = Fault::delay(300);
        slow.times = 1;
        m_server->faults().set(kFeed, slow);
        click(s.widget->current());
        click(s.widget->current());
        QTRY_COMPARE_WITH_TIMEOUT(s.widget->shown(), PagedListWidget::Shown::Rows, 10000);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 1}));
    }

    // An empty list kept for its pull (the follow feed under its banner, a tab of my community)
    // shows only its placeholder: it asks for no second page by itself and shows no end mark;
    // a pull asks page 1 again, and still nothing more.
    void emptyListAsksNothingMore_data() {
        QTest::addColumn<bool>("header");
        QTest::newRow("under a header") << true;
        QTest::newRow("alone") << false;
    }
    void emptyListAsksNothingMore() {
        QFETCH(bool, header);
        m_total = 0;
        Screen s = open(Kind::Post, {420, 668}, PagedListWidget::Options{.emptyRefreshable = true});
        if (header) {
            auto* banner = new QWidget;
            banner->setFixedHeight(120);
            s.widget->setHeader(banner);
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.widget->shown(), PagedListWidget::Shown::Empty, 10000);
        QTest::qWait(300);
        QCOMPARE(pagesAsked(), (std::vector<int>{1}));
        for (int round = 0; round < 2; ++round) {
            s.widget->container()->callRefresh();
            QTRY_COMPARE_WITH_TIMEOUT(s.pull()->headerState(), PullState::Succeeded, 10000);
            QTest::qWait(300);
            QCOMPARE(s.widget->shown(), PagedListWidget::Shown::Empty);
            QCOMPARE(s.pull()->footerState(), PullState::Idle);
            QVERIFY(!s.pull()->footer()->isVisible());
        }
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 1, 1}));
    }

    // At the end of a list whose last page fails, a gesture of the wheel asks that page once,
    // however many notches it turns and however fast the page fails again; a new gesture (a
    // touchpad's next one) asks it once more.
    void wheelAtAFailedEndRetriesOncePerGesture() {
        m_total = 20;
        Fault fail = Fault::of(Fault::Kind::BadGateway);
        fail.page = 2;
        m_server->faults().set(kFeed, fail);
        Screen s = open(Kind::News);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (s.bar()->setValue(s.bar()->maximum()), s.pull()->footerState() == PullState::Failed),
            10000);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2}));
        QWidget* viewport = s.view()->viewport();
        const auto turn = [viewport](Qt::ScrollPhase phase, int delta) {
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            const bool pixels = phase != Qt::NoScrollPhase;
            QWheelEvent e(at, viewport->mapToGlobal(at), pixels ? QPoint(0, delta) : QPoint(),
                          QPoint(0, pixels ? delta * 4 : delta), Qt::NoButton, Qt::NoModifier,
                          phase, false);
            QApplication::sendEvent(viewport, &e);
        };
        // Forty notches, each after the page asked by the one before (if any) has failed again.
        // A pause of the wheel as long as the container's rest would end the gesture: those the
        // machine imposed are counted.
        QElapsedTimer gap;
        int rests = 0;
        int nearRests = 0;
        for (int notch = 0; notch < 40; ++notch) {
            if (gap.isValid()) {
                rests += gap.elapsed() >= 260 ? 1 : 0;
                nearRests += gap.elapsed() >= 240 ? 1 : 0;
            }
            turn(Qt::NoScrollPhase, -120);
            gap.start();
            QTRY_VERIFY_WITH_TIMEOUT(s.pull()->footerState() == PullState::Failed, 10000);
        }
        const int asked = int(pagesAsked().size()) - 2;
        QVERIFY2(asked >= 1 + rests && asked <= 1 + nearRests,
                 qPrintable(QStringLiteral("%1 asked, %2 rests").arg(asked).arg(rests)));
        QCOMPARE(s.pull()->footer()->text(), QStringLiteral("失败"));

        // A touchpad's gestures: each begins anew and asks once.
        for (int gesture = 1; gesture <= 2; ++gesture) {
            const size_t before = pagesAsked().size();
            turn(Qt::ScrollBegin, 0);
            for (int step = 0; step < 10; ++step) {
                turn(Qt::ScrollUpdate, -30);
                QTRY_VERIFY_WITH_TIMEOUT(s.pull()->footerState() == PullState::Failed, 10000);
            }
            turn(Qt::ScrollEnd, 0);
            QCOMPARE(pagesAsked().size(), before + 1);
        }
        // Let through, the next gesture brings the page and the list ends.
        m_server->faults().clearAll();
        turn(Qt::ScrollBegin, 0);
        turn(Qt::ScrollUpdate, -30);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->model()->size(), m_total, 10000);
    }

    // A list scrolled while hidden (a page over it; the card opened was only partly in view)
    // shows its header at the rows' offset when it is shown again, and after every scroll.
    void headerFollowsScrollsWhileHidden() {
        m_total = 40;
        Screen s = open(Kind::Post);
        auto* header = new QWidget;
        header->setFixedHeight(200);
        s.widget->setHeader(header);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(s.bar()->maximum() > 400, 10000);
        QWidget* box = s.view()->headerWidget();
        QVERIFY(box);
        const auto headerAtRows = [&] { return box->y() == -s.bar()->value(); };
        s.bar()->setValue(50);
        QVERIFY(headerAtRows());
        for (int to : {150, 0, 300, 120}) {
            s.widget->hide();
            s.bar()->setValue(to);
            s.widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(s.widget.get()));
            QCOMPARE(s.bar()->value(), to);
            QCOMPARE(box->y(), -to);
            // The rows' offset: the first row stands under the header.
            const QRect first = s.view()->visualRect(s.view()->model()->index(0, 0));
            QCOMPARE(first.top(), box->geometry().bottom() + 1);
        }
        s.bar()->setValue(10);
        QVERIFY(headerAtRows());
    }

    // A failed refresh over rows says so in the header and keeps the rows and their paging.
    void failedRefreshSaysSo() {
        Screen s = open(Kind::Post);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->page(), 1, 10000);
        m_server->faults().set(kFeed, Fault::of(Fault::Kind::BadGateway));
        s.widget->container()->callRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(s.pull()->headerState(), PullState::Failed, 10000);
        QCOMPARE(s.pull()->header()->text(), QStringLiteral("失败"));
        QCOMPARE(s.widget->shown(), PagedListWidget::Shown::Rows);
        QCOMPARE(s.list()->model()->size(), kPageSize);
        QCOMPARE(s.list()->page(), 1);
    }
};

QTEST_MAIN(TestListKinds)
#include "test_list_kinds.moc"
