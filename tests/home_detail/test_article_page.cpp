#include "net_test_support.h"

#include "comments/comment_delegate.h"
#include "comments/replies_sheet.h"
#include "core/demo_content.h"
#include "core/reading_routes.h"
#include "home/detail/detail_rules.h"
#include "home/home_content_detail_page.h"
#include "home/home_topic_detail_page.h"
#include "html_body/html_body_view.h"
#include "inputs/input_container.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/pull_refresh_base.h"
#include "lists/refresh_list_view.h"
#include "overlays/dialog_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "page/split_view.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/worker_pool.h"
#include "widgets/tap_box.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <optional>

using namespace NetTest;

namespace {

// kComments and kCommentLike are used both to place a fault and to read the request log; kLike is
// only looked up in the log.
constexpr const char* kComments = "/api/contents/list_comments_v1";
constexpr const char* kLike = "/api/contents/trigger_like";
constexpr const char* kCommentLike = "/api/contents/like_comment";

// Request parameters may be text or numbers. Dumping a text would add quotes, so it is taken as it
// is, and page 1 and page "1" both give "1".
QString str(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>())
                         : QString::fromStdString(v.dump());
}

// The pixel delta is left empty so that the angle delta counts: 120 is one notch of a wheel,
// positive towards the top and negative towards the end.
void wheel(QWidget* viewport, int delta) {
    const QPointF at(viewport->width() / 2.0, 20);
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

// This inner box holds the header and footer states that the paging tests wait for.
PullRefreshBase* pull(ContentDetailState* s) {
    return s->commentsBox()->container()->container();
}

// Goes to the end known at this moment. The maximum grows when rows are added, so tests that need
// the real end call this again inside a QTRY loop.
void scrollToEnd(ContentDetailState* s) {
    QScrollBar* bar = s->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// The user pulls the comments down at their top with the wheel, past the trigger.
void pullToRefresh(ContentDetailState* s) {
    s->listView()->verticalScrollBar()->setValue(0);
    wheel(s->listView()->viewport(), 120);
    wheel(s->listView()->viewport(), 120);
}

// A click on `part` of the comment in row `row`, where the row is drawn in the list, once the
// rows above it have their places.
void clickPart(ContentDetailState* s, int row, QWidget* (*partOf)(CommentItem*),
               bool nearStart = false) {
    RefreshListView* view = s->listView();
    auto* delegate = qobject_cast<CommentDelegate*>(view->itemDelegate());
    // A failed check in this helper marks the test as failed but returns only from the helper; the
    // calling test runs on.
    QVERIFY(delegate);
    const QModelIndex index = view->model()->index(row, 0);
    // The click goes to the viewport, so the point is the corner of the row plus the place of the
    // part inside its item. No point is given while the row has no item or partOf returns null.
    const auto pointOf = [&]() -> std::optional<QPoint> {
        view->scrollTo(index);
        QRect where;
        CommentItem* item = delegate->itemAt(index, &where);
        QWidget* part = item ? partOf(item) : nullptr;
        if (!part)
            return std::nullopt;
        // nearStart aims 6 pixels in from the left edge at half height, for parts whose centre is
        // not the place to hit.
        const QPoint inPart = nearStart ? QPoint(6, part->height() / 2) : part->rect().center();
        return where.topLeft() + part->mapTo(item, inPart);
    };
    std::optional<QPoint> at;
    // Two readings 30 ms apart must agree, because the row moves while rows above it find their
    // heights. The indexAt check makes sure that the point really falls on the wanted row before
    // the click is sent.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const std::optional<QPoint> before = pointOf();
                                 QTest::qWait(30);
                                 at = pointOf();
                                 return at && at == before && view->indexAt(*at) == index;
                             }()),
                             10000);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, *at);
}

} // namespace

class TestArticlePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()));
        m_imageBox = KvBox::open(m_dir.path(), QStringLiteral("vexabox_ImageCache"),
                                 KvBox::OnCorrupt::RebuildEmpty);
        AppGlobal::imageCacheBox = m_imageBox.get();
        // The scaler is shared by the whole run. longBodyStaysDrawnWhileRead changes its screen
        // size and has to return it to these values for the tests after it.
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        ScreenScaler::instance().setDesignSize(QSizeF(1138, 761));
    }

    // The global box pointers are cleared while the boxes still exist; those are destroyed later,
    // with the test object.
    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        AppGlobal::imageCacheBox = nullptr;
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    // Runs before each test and each data row. The log is emptied here, so a test can compare the
    // full list of requests, such as pages 1 and 2, without subtracting earlier ones.
    void init() {
        Utils::resetHooks();
        m_routes.clear();
        m_toasts.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
        Utils::hooks().showText = [this](const QString& text) { m_toasts << text; };
        m_server->log().clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        // The window owns the SplitView, so m_split is valid only from here until cleanup resets
        // m_window.
        m_split = new SplitView(m_window.get());
        m_split->resize(1138, 761);
        // A page at the bottom of the stack gives the tests that close the detail page something
        // to fall back to.
        m_split->push(new QLabel(QStringLiteral("tab")));
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // The overlay layer lets go of the window before the window is destroyed.
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        // Objects given to deleteLater are deleted now, so none of them lives on into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A fault with uses left would otherwise hit the requests of the next test.
        m_server->faults().clearAll();
        Utils::resetHooks();
    }

    // Checks the opened page as a whole: title, author line, counts, side column, body objects and
    // the first page of comments.
    void showsTheArticle() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        QVERIFY(s->title().contains(QStringLiteral("城市漫步 ｜摄影")));
        QCOMPARE(s->middle()->currentWidget(), static_cast<QWidget*>(s->inputBar()));
        QVERIFY(s->rightColumn()->isVisible());
        auto* author = s->findChild<QLabel*>(QStringLiteral("authorLine"));
        QVERIFY(author);
        QVERIFY(author->text().endsWith(QStringLiteral("・2026年12月01日")));
        QCOMPARE(s->findChild<QLabel*>(QStringLiteral("viewCount"))->text(),
                 Utils::renderFixedNumber(12345) + Utils::txt(QStringLiteral("ll")));
        QCOMPARE(s->commentBadge()->text(), QStringLiteral("99+"));
        // The server still counts 0 likes here. likeThenUnlike leaves the count at 1, so this test
        // has to stay before it; Qt Test runs the slots in their declared order.
        QVERIFY(!s->likeBadge()->isVisible());
        QVERIFY(s->findChild<QWidget*>(QStringLiteral("hotSearch")));
        // The body: chips inline, pictures, one video with a poster (the one without is out).
        const HtmlBodyView* body = s->htmlView();
        QVERIFY(body);
        int chips = 0, images = 0, videos = 0;
        for (const auto& o : body->body().objects) {
            chips += o.kind == HtmlBodyObject::Kind::Chip;
            images += o.kind == HtmlBodyObject::Kind::Image;
            videos += o.kind == HtmlBodyObject::Kind::Video;
        }
        QCOMPARE(chips, 2);
        QCOMPARE(images, 4);
        QCOMPARE(videos, 1);
        // One page of comments is 15 rows, a number on which the paging tests below rely.
        QCOMPARE(s->comments()->model()->size(), 15);
        // The gallery list is the pictures with an address, as written.
        QCOMPARE(s->imgPreview()["resources"].size(), size_t(4));
        // The body has four pictures but the fixture shows only three of them, so waiting for four
        // would run into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(body->picturesShown() >= 3, 10000);
        // With this variable set to a file path, the test also saves a picture of the page and a
        // second one with the comments scrolled to the top. Without it nothing is written.
        const QString shot = qEnvironmentVariable("ORVANE_ARTICLE_SHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(1500);
            QVERIFY(m_window->grab().save(shot));
            s->listView()->scrollTo(s->comments()->model()->index(1, 0),
                                    QAbstractItemView::PositionAtTop);
            QTest::qWait(1500);
            QVERIFY(m_window->grab().save(shot + ".comments.png"));
        }
    }

    // A long body (the stand-in's ordinary long read) stays drawn in the comments' header while
    // it is read: its height in the header is its laid-out height after every wheel turn, End,
    // Home and a resize, and its text is drawn at the top after the round trip.
    void longBodyStaysDrawnWhileRead() {
        // With 0 pictures to wait for, open returns as soon as the body view exists; the waiting
        // for the layout is done below.
        HomeContentDetailState* s = open(ReadingRoutes::kLongArticle, 0);
        QVERIFY(s);
        QVERIFY(s->htmlView());
        // Stops at once if the fixture is ever cut down to kInlineBuildLength or less, so the test
        // keeps to a body above that limit.
        QVERIFY(s->htmlView()->html().size() > HtmlBodyView::kInlineBuildLength);
        RefreshListView* view = s->listView();
        QScrollBar* bar = view->verticalScrollBar();
        // The body shown now: a new scale makes the page's header, and the body in it, anew.
        const auto settled = [&] {
            // The header's next placement and the layout's requests are posted events.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const HtmlBodyView* body = s->htmlView();
            QWidget* header = view->headerWidget();
            if (!body || !header || !body->isBuilt() || body->isLayingOut())
                return false;
            // The document's height can have a fraction while a widget's cannot. Rounding up keeps
            // the last line whole: 4000.2 needs 4001 pixels.
            const int bodyHeight = int(std::ceil(body->document()->size().height()));
            // The lower edge of the body in the header's coordinates. The header must reach at
            // least this far, or the comments would cover the end of the article.
            const int bottom = body->mapTo(header, QPoint(0, body->height())).y();
            return body->isVisibleTo(m_window.get()) && body->height() == bodyHeight &&
                   bodyHeight > 20 * view->viewport()->height() && view->headerExtent() >= bottom &&
                   header->height() == view->headerExtent();
        };
        // Waits up to a minute for the heights to agree. The body is fetched again for the
        // message, since a change of scale may have replaced it, and -1 stands for no body.
        const auto keepsItsBody = [&](const char* step) {
            const bool kept = QTest::qWaitFor(settled, 60000);
            const HtmlBodyView* body = s->htmlView();
            QVERIFY2(kept, qPrintable(QStringLiteral("%1: body %2 of %3, header %4")
                                          .arg(QLatin1String(step))
                                          .arg(body ? body->height() : -1)
                                          .arg(body ? body->document()->size().height() : -1)
                                          .arg(view->headerExtent())));
        };
        keepsItsBody("opened");
        for (int i = 0; i < 30; ++i)
            wheel(view->viewport(), -120);
        keepsItsBody("wheel");
        // A click in the body gives the list the keys that scroll it.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(view->viewport()->width() - 8, view->viewport()->height() / 2));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
        // With no widget given, QTest sends the key to the widget that has the focus. The key
        // therefore moves the list only if the click above really gave it the keyboard.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        keepsItsBody("end");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        keepsItsBody("home");
        // A maximise: the window grows and the page is made anew at the new scale, the list
        // and the keyboard with it.
        m_window->resize(1600, 1000);
        m_split->resize(1600, 1000);
        // The new screen size is what makes the page rebuild its header and body; resizing the
        // window alone is not the whole of a maximise.
        ScreenScaler::instance().setScreenSize(QSizeF(1600, 1000));
        // Put back by a guard because a failed check leaves the test early, and the later tests
        // count on the old size.
        const auto restore =
            qScopeGuard([] { ScreenScaler::instance().setScreenSize(QSizeF(1138, 761)); });
        keepsItsBody("resized");
        // The list is the same object as before the change and still has the focus, although the
        // header and body inside it were made anew.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
        for (int i = 0; i < 30; ++i)
            wheel(view->viewport(), -120);
        bar->setValue(0);
        keepsItsBody("back at the top");
        // The body's first lines are drawn where the header shows them.
        const HtmlBodyView* body = s->htmlView();
        const QImage shot = view->viewport()->grab().toImage();
        // The area looked at begins at the body's top left corner and is half a viewport high. The
        // loops below cut it to the picture, so a body that starts above the view causes no read
        // outside it.
        const QRect first(body->mapTo(view->viewport(), QPoint(0, 0)),
                          QSize(body->width(), view->viewport()->height() / 2));
        int dark = 0;
        for (int y = std::max(0, first.top()); y < std::min(shot.height(), first.bottom()); ++y)
            for (int x = first.left(); x < std::min(shot.width(), first.right()); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        // A header left undrawn would give an even background. Counting pixels darker than 128
        // tells drawn text from that without depending on the font.
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }

    // The stale like (0 likes, marked liked) goes to 0 and back to 1, never -1; the badge and
    // the server count the same.
    void likeThenUnlike() {
        // The fixture starts at odds with itself: marked as liked with 0 likes. Taking the like
        // away must therefore stop at 0, and giving it again leads to 1.
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        const auto likes = [](HomeContentDetailState* page) {
            return DetailRules::integer(page->item(), "like_num");
        };
        const qint64 before = m_server->log().entriesFor(kLike).size();
        QCOMPARE(DetailRules::integer(s->item(), "is_like"), 1);
        QCOMPARE(likes(s), 0);
        s->postLike();
        // The mark changes only some time after postLike, so it is waited for; the count is then
        // compared without a wait because both change together.
        QTRY_COMPARE(DetailRules::integer(s->item(), "is_like"), 0);
        QCOMPARE(likes(s), 0);
        QVERIFY(!s->likeBadge()->isVisible());
        s->postLike();
        QTRY_COMPARE(DetailRules::integer(s->item(), "is_like"), 1);
        QCOMPARE(likes(s), 1);
        QTRY_VERIFY(s->likeBadge()->isVisible());
        QCOMPARE(s->likeBadge()->text(), QStringLiteral("1"));
        // Two taps are two requests, counted from what the log held before them.
        QCOMPARE(qint64(m_server->log().entriesFor(kLike).size()), before + 2);
        // The article opened again shows the server's own count.
        HomeContentDetailState* again = open(ReadingRoutes::kArticle);
        // It has to be another page object, because only a new one shows the count kept by the
        // server and not the one worked out by the first page.
        QVERIFY(again && again != s);
        QCOMPARE(DetailRules::integer(again->item(), "is_like"), 1);
        QCOMPARE(likes(again), 1);
        QTRY_VERIFY(again->likeBadge()->isVisible());
        QCOMPARE(again->likeBadge()->text(), QStringLiteral("1"));
    }

    // Dragged to its end by the view's own scroll bar, the list asks each later page once, with
    // the cursor of the page before it, and stops at the empty page; a refresh starts again from
    // page 1 with the first cursor.
    void scrollBarPagesTheComments() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        // Opening the page asks for page 1 and nothing ahead of it.
        QCOMPARE(pagesAsked(), (std::vector<int>{1}));
        // The scroll is part of the condition and is repeated with each try. Every added page
        // moves the maximum, so a single scroll would load only one more page.
        QTRY_VERIFY_WITH_TIMEOUT((scrollToEnd(s), pull(s)->footerState() == PullState::NoMore),
                                 20000);
        QCOMPARE(s->comments()->model()->size(), ReadingRoutes::kComments);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 3, 4}));
        QStringList cursors;
        for (const Json& e : m_server->log().entriesFor(kComments))
            cursors << str(e["params"]["page"]) + u':' + str(e["params"]["last_ix"]);
        // Each request carries the cursor that came with the page before. The numbers grow by 15
        // and then by 10, so page 3 is a short one; the list still asks for page 4 and ends only
        // on its empty answer.
        QCOMPARE(cursors,
                 (QStringList{QStringLiteral("1:0"), QStringLiteral("2:ix-190114"),
                              QStringLiteral("3:ix-190129"), QStringLiteral("4:ix-190139")}));
        // The rows are those of the server, in its order, each once.
        const auto rows = s->comments()->model()->items();
        // Comparing every id with its position catches a doubled, missing or misplaced row, which
        // the count alone could not.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->value("coid", 0LL), ReadingRoutes::kFirstCoid + i);
        // At the end nothing more is asked, however the list is scrolled.
        s->listView()->verticalScrollBar()->setValue(0);
        scrollToEnd(s);
        // Gives a request that should not happen the time to reach the log before the pages are
        // counted.
        QTest::qWait(300);
        QCOMPARE(pagesAsked().size(), size_t(4));
        pullToRefresh(s);
        QTRY_COMPARE_WITH_TIMEOUT(pull(s)->headerState(), PullState::Succeeded, 10000);
        QCOMPARE(pull(s)->header()->text(), QStringLiteral("成功"));
        QCOMPARE(s->comments()->model()->size(), 15);
        // The refresh must also lift the end mark from the footer, or the later pages could not be
        // loaded again.
        QVERIFY(pull(s)->footerState() != PullState::NoMore);
        // The last logged request is the refresh. It starts from cursor 0, not from the cursor of
        // the last page reached.
        const Json last = m_server->log().entriesFor(kComments).back()["params"];
        QCOMPARE(str(last["page"]), QStringLiteral("1"));
        QCOMPARE(str(last["last_ix"]), QStringLiteral("0"));
    }

    // A failed page 2 keeps the rows and ends the footer in its failure; scrolling does not ask
    // it again, a tap on the footer does, once.
    void failedLaterPageIsAskedAgainByATap() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        Fault refusal = Fault::refusal("稍后再试");
        // The refusal holds for page 2 and for one request, so the first tap on the footer
        // afterwards succeeds.
        refusal.page = 2;
        refusal.times = 1;
        m_server->faults().set(kComments, refusal);
        scrollToEnd(s);
        QTRY_COMPARE_WITH_TIMEOUT(pull(s)->footerState(), PullState::Failed, 10000);
        QCOMPARE(pull(s)->footer()->text(), QStringLiteral("失败"));
        QCOMPARE(s->comments()->model()->size(), 15);
        QCOMPARE(s->commentsBox()->shown(), PagedListWidget::Shown::Rows);
        QVERIFY(toastShown(QStringLiteral("稍后再试")));
        // The list is already at its end; being scrolled there again must not repeat the failed
        // request.
        scrollToEnd(s);
        QTest::qWait(300);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2}));
        QTest::mouseClick(pull(s)->footer(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->comments()->model()->size(), 30, 10000);
        // Page 1 from opening, page 2 refused, page 2 again after the tap.
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 2}));
        // Row 15, counted from 0, is the first row of page 2. Its id shows that the second try
        // went on exactly where page 1 ended.
        QCOMPARE(s->comments()->model()->item(15)->value("coid", 0LL),
                 ReadingRoutes::kFirstCoid + 15);
    }

    // A refresh whose page 1 fails keeps the rows shown and the page they came to: the next
    // load-more asks page 2 once, and the rows are not doubled.
    void failedRefreshThenLoadMoreAsksTheNextPageOnce() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        Fault refusal = Fault::refusal("稍后再试");
        refusal.page = 1;
        refusal.times = 1;
        // Set after the page has opened; earlier, the first load would use up the single refusal
        // of page 1.
        m_server->faults().set(kComments, refusal);
        pullToRefresh(s);
        QTRY_COMPARE_WITH_TIMEOUT(pull(s)->headerState(), PullState::Failed, 10000);
        QCOMPARE(pull(s)->header()->text(), QStringLiteral("失败"));
        QCOMPARE(s->comments()->model()->size(), 15);
        // The failure is shown for a while. The scroll waits until the header is idle, so that it
        // starts a load of its own.
        QTRY_COMPARE_WITH_TIMEOUT(pull(s)->headerState(), PullState::Idle, 5000);
        scrollToEnd(s);
        QTRY_COMPARE_WITH_TIMEOUT(s->comments()->model()->size(), 30, 10000);
        QTest::qWait(300);
        // Opening, the failed refresh and the load after it. A page counter moved by the failure
        // would show here as a 1 or a 3 in the last place.
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 1, 2}));
        QCOMPARE(s->comments()->model()->item(15)->value("coid", 0LL),
                 ReadingRoutes::kFirstCoid + 15);
    }

    // A load-more still on its way when a refresh starts: its page is dropped, page 1 alone
    // stands, and the next load-more asks page 2 again.
    void loadMoreAnsweredAfterARefreshIsDropped() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        Fault slow = Fault::delay(1500);
        slow.page = 2;
        slow.times = 1;
        m_server->faults().set(kComments, slow);
        scrollToEnd(s);
        // The request for page 2 must be in the log before the refresh starts, otherwise there
        // would be no load under way to be dropped.
        QTRY_COMPARE_WITH_TIMEOUT(pagesAsked(), (std::vector<int>{1, 2}), 5000);
        pullToRefresh(s);
        QTRY_COMPARE_WITH_TIMEOUT(pagesAsked(), (std::vector<int>{1, 2, 1}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pull(s)->headerState(), PullState::Succeeded, 10000);
        // Past the slow page's answer: it added nothing.
        QTest::qWait(2000);
        // The wait of 2000 ms is longer than the 1500 ms delay, so the late page has been answered
        // by now; 30 rows here would mean that it was added.
        QCOMPARE(s->comments()->model()->size(), 15);
        // The page counter belongs to the refreshed list, so the next load asks for page 2 and not
        // page 3.
        QCOMPARE(s->comments()->page(), 1);
        QTRY_VERIFY_WITH_TIMEOUT((scrollToEnd(s), s->comments()->model()->size() == 30), 10000);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 1, 2}));
    }

    // A like whose answer comes after a later page was appended (and a second tap while it
    // travels, which sends nothing) still flips the comment it was given for.
    void likeAnsweredAfterALoadMoreFlipsTheComment() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        JsonListModel* model = s->comments()->model();
        const int row = 3;
        const qint64 coid = model->item(row)->value("coid", 0LL);
        const int liked = model->item(row)->value("is_like", 0);
        const qint64 likes = model->item(row)->value("like_num", 0LL);
        Fault slow = Fault::delay(1500);
        // Only one like is delayed. If the second tap sent a request as well, it would be answered
        // at once and the log would count two.
        slow.times = 1;
        m_server->faults().set(kCommentLike, slow);
        const auto likeControl = [](CommentItem* item) { return item->likeControl(); };
        clickPart(s, row, likeControl);
        clickPart(s, row, likeControl);
        QTRY_VERIFY_WITH_TIMEOUT((scrollToEnd(s), model->size() == 30), 10000);
        // The row still shows its old state after page 2 has come in, so the like is applied on
        // the answer and not on the tap.
        QCOMPARE(model->item(row)->value("is_like", 0), liked);
        QTRY_COMPARE_WITH_TIMEOUT(model->item(row)->value("is_like", 0), 1 - liked, 5000);
        // A comment that was liked loses one like, any other gains one.
        QCOMPARE(model->item(row)->value("like_num", 0LL), likes + (liked ? -1 : 1));
        QTest::qWait(300);
        QCOMPARE(m_server->log().entriesFor(kCommentLike).size(), size_t(1));
        // The request names the comment by its id and not by its row.
        QCOMPARE(str(m_server->log().entriesFor(kCommentLike)[0]["params"]["coid"]),
                 QString::number(coid));
    }

    // The "more" line of a row opens its sheet; a like of the sheet's head comment answered after
    // the sheet closed still shows on the page's row.
    void sheetLikeAnsweredAfterItClosed() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        JsonListModel* model = s->comments()->model();
        const int row = 1;
        QCOMPARE(model->item(row)->value("coid", 0LL), ReadingRoutes::kFirstCoid + 1);
        const int liked = model->item(row)->value("is_like", 0);
        // The "more" line belongs to the second row, whose id is checked above, so the sheet is
        // known to show that comment.
        clickPart(s, row, [](CommentItem* item) -> QWidget* { return item->moreLine(); });
        auto* sheet = m_window->findChild<RepliesSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->list()->isLoading(), 10000);
        // In the sheet the head comment is a real widget in the list's header. It can be clicked
        // directly, without the search for a place that clickPart does for drawn rows.
        CommentItem* head = sheet->listWidget()->header()->findChild<CommentItem*>();
        QVERIFY(head);
        // The answer is held back for 800 ms so that the sheet is closed while the like is still
        // on its way.
        Fault slow = Fault::delay(800);
        slow.times = 1;
        m_server->faults().set(kCommentLike, slow);
        QTest::mouseClick(head->likeControl(), Qt::LeftButton);
        sheet->closeSheet();
        // findChild returns null only once the sheet is deleted, so the change checked next cannot
        // come through the sheet.
        QTRY_VERIFY(!m_window->findChild<RepliesSheet*>());
        QTRY_COMPARE_WITH_TIMEOUT(model->item(row)->value("is_like", 0), 1 - liked, 5000);
    }

    // A tap on a comment's body (its time line) replies to it; a tap on the content (a blank
    // part of the page, or a part of a comment that takes no tap of its own: its author's name,
    // the blank of its head row) closes the panel and leaves reply mode.
    void tapsOnTheContentReplyOrCloseThePanel_data() {
        QTest::addColumn<QString>("outside");
        QTest::newRow("blank of the page") << "page";
        QTest::newRow("a comment's author's name") << "name";
        QTest::newRow("blank of a comment's head row") << "head row";
    }
    void tapsOnTheContentReplyOrCloseThePanel() {
        QFETCH(QString, outside);
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        const qint64 coid = s->comments()->model()->item(2)->value("coid", 0LL);
        // The click lands near the start of the time line. The id kept from row 2 is then compared
        // with the page's reply target.
        clickPart(
            s, 2,
            [](CommentItem* item) -> QWidget* {
                return item->findChild<QLabel*>(QStringLiteral("commentTime"));
            },
            true);
        QVERIFY(s->isReply());
        QCOMPARE(s->replyId(), QString::number(coid));
        QTRY_VERIFY(s->inputBar()->isOpen());
        // The list is scrolled to its top so that the title in the header is visible, and the
        // title's centre is turned into viewport coordinates for the click.
        if (outside == u"page") {
            s->listView()->verticalScrollBar()->setValue(0);
            auto* title = s->findChild<QLabel*>(QStringLiteral("detailTitle"));
            QVERIFY(title);
            QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              title->mapTo(s->listView()->viewport(), title->rect().center()));
        } else if (outside == u"name") {
            clickPart(s, 2, [](CommentItem* item) -> QWidget* {
                return item->findChild<QLabel*>(QStringLiteral("commentAuthor"));
            });
        } else {
            // The head row's middle, between the name and the like, holds nothing.
            clickPart(s, 2, [](CommentItem* item) -> QWidget* {
                QWidget* row =
                    item->findChild<QLabel*>(QStringLiteral("commentAuthor"))->parentWidget();
                // If a child ever covers the middle of the row, null makes clickPart try again
                // until its timeout. The test then fails instead of tapping something that handles
                // the tap itself.
                return row->childAt(row->rect().center()) ? nullptr : row;
            });
        }
        // Reply mode ends with the tap itself, while the panel may take a moment to close and is
        // waited for.
        QVERIFY(!s->isReply());
        QTRY_VERIFY(!s->inputBar()->isOpen());
    }

    // Comments that fail to load must not take the article with them: the page shows its body,
    // with the retry standing where the rows would be.
    void failedFirstCommentsShowTheRetryUnderTheArticle() {
        Fault refusal = Fault::refusal("评论暂不可用");
        refusal.times = 1;
        // The fault is set before the page is pushed and names no page, so it hits the very first
        // request for comments, and only that one.
        m_server->faults().set(kComments, refusal);
        auto* page = push(ReadingRoutes::kArticle);
        auto* s = page ? qobject_cast<HomeContentDetailState*>(page->state()) : nullptr;
        QVERIFY(s);
        QTRY_VERIFY(s->commentsFailed());
        QTRY_COMPARE(s->middle()->currentWidget(), static_cast<QWidget*>(s->inputBar()));
        QCOMPARE(s->commentsBox()->shown(), PagedListWidget::Shown::Error);
        // The article stays above the retry.
        QTRY_VERIFY(s->htmlView() && s->htmlView()->isVisible());
        QWidget* error = s->commentsBox()->current();
        QVERIFY(error->isVisible());
        // Compares the two places directly: the retry begins no higher than the lower edge of the
        // header that holds the article.
        QVERIFY(error->geometry().top() >= s->commentsBox()->header()->geometry().bottom());
        QVERIFY(s->comments()->model()->size() == 0);
        // The retry as a whole takes the tap, so the click below can go to its centre.
        QVERIFY(qobject_cast<TapBox*>(error));
        QTest::mouseClick(error, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->comments()->model()->size(), 15, 10000);
        QVERIFY(!s->commentsFailed());
        QCOMPARE(s->commentsBox()->shown(), PagedListWidget::Shown::Rows);
    }

    // A detail refused by the server shows the server's message and then leaves the stack by
    // itself. At the end only the address of the page is compared, as the page may be deleted by
    // then.
    void refusedDetailClosesItsPage() {
        auto* page = push(ReadingRoutes::kRefused);
        QVERIFY(page);
        QPointer<BaseWidget> watch(page);
        QTRY_VERIFY(toastShown(QStringLiteral("该内容已下架")));
        // The toast closes itself after its second; 100 ms later the page closes.
        QTRY_VERIFY_WITH_TIMEOUT(m_split->topPage() != page, 5000);
    }

    // An answer without data differs from a refusal: the page stays on top and its middle switches
    // to index 1, the retry.
    void detailWithoutDataShowsTheRetry() {
        auto* page = push(ReadingRoutes::kNoData);
        auto* s = page ? qobject_cast<HomeContentDetailState*>(page->state()) : nullptr;
        QVERIFY(s);
        QTRY_VERIFY(s->isNetError());
        QCOMPARE(s->middle()->currentIndex(), 1);
        QCOMPARE(m_split->topPage(), static_cast<QWidget*>(page));
    }

    // Taps the first label chip in the body. The tap has two results: the route with the label's
    // id and name, and a click report sent to the server.
    void chipTapOpensItsLabelPage() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        HtmlBodyView* body = s->htmlView();
        int chip = -1;
        for (int i = 0; i < int(body->body().objects.size()); ++i)
            if (body->body().objects[size_t(i)].kind == HtmlBodyObject::Kind::Chip) {
                chip = i;
                break;
            }
        QVERIFY(chip >= 0);
        // objectRect takes the index in body().objects and tapAt a point in the body's own
        // coordinates, so the list need not be scrolled to the chip.
        body->tapAt(body->objectRect(chip).center());
        QCOMPARE(m_routes, QStringList{QStringLiteral("/homelabelpage/3/城市漫步")});
        // The report travels over the network, so it is waited for, while the route is recorded
        // within the tap.
        QTRY_COMPARE(m_server->log().entriesFor("/api/home/click_report").size(), size_t(1));
        const Json report = m_server->log().entriesFor("/api/home/click_report")[0]["params"];
        QCOMPARE(str(report["id"]), QStringLiteral("77"));
    }

    // Every video object is tapped, and the single route also shows that the body has one video.
    // Its address is percent-encoded so that it fills one segment of the route.
    void videoTapOpensThePlayer() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        HtmlBodyView* body = s->htmlView();
        for (int i = 0; i < int(body->body().objects.size()); ++i)
            if (body->body().objects[size_t(i)].kind == HtmlBodyObject::Kind::Video)
                body->tapAt(body->objectRect(i).center());
        QCOMPARE(m_routes.size(), 1);
        QVERIFY(m_routes[0].startsWith(QStringLiteral("/homeplayerpage/")));
        QVERIFY(m_routes[0].endsWith(QStringLiteral("%2Fvideo%2Fdemo.mp4")));
    }

    void pictureTapOpensTheGalleryOnItsPosition() {
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        const Json resources = s->imgPreview()["resources"];
        // The first address is found as written and gives index 0.
        s->openGallery(str(resources[0]));
        QCOMPARE(s->imgPreview()["index"].get<int>(), 0);
        // The "&amp;" picture is not found as written: the gallery opens on the first.
        s->openGallery(QStringLiteral("https://nowhere.example/x.jpg"));
        QCOMPARE(s->imgPreview()["index"].get<int>(), 0);
        // An address that is not in the list opens the gallery as well, so the two calls make two
        // routes.
        QCOMPARE(m_routes.size(), 2);
        QVERIFY(m_routes[0].startsWith(QStringLiteral("/homepreviewviewpage/")));
    }

    // The notice pop-up's tap opens what its "url_str" names, of each kind; its "url" and
    // "router" (here naming another page) are not read.
    void noticeOpensItsOwnTarget_data() {
        // In each row either "route" or "opened" is filled. The empty one says that this way must
        // not be taken.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("urlStr");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("opened");
        // The blanks around the address are trimmed before it goes to the browser.
        QTest::newRow("address") << "url"
                                 << "  https://www.orvane.net/act?x=1  " << QString()
                                 << "https://www.orvane.net/act?x=1";
        QTest::newRow("web page") << "router"
                                  << "web??url=https%3A%2F%2Fwww.orvane.net%2Fa"
                                  << "/web/https%3A%2F%2Fwww.orvane.net%2Fa" << QString();
        QTest::newRow("page with its id") << "router"
                                          << "homeseriespage??id=20001"
                                          << "/homeseriespage/20001" << QString();
        QTest::newRow("page with two arguments") << "router"
                                                 << "homelabelpage??a=1&b=2"
                                                 << "/homelabelpage/1/2" << QString();
        QTest::newRow("page alone") << "router"
                                    << "minevipcenterpage"
                                    << "/minevipcenterpage" << QString();
    }

    void noticeOpensItsOwnTarget() {
        QFETCH(QString, type);
        QFETCH(QString, urlStr);
        QFETCH(QString, route);
        QFETCH(QString, opened);
        QList<QUrl> browser;
        Utils::hooks().openExternal = [&browser](const QUrl& url) {
            browser << url;
            return true;
        };
        // The server reads the same content while it answers, so each change to it is made under
        // its mutex.
        DemoContent& c = *m_server->content();
        Json notice;
        {
            std::lock_guard lock(c.mutex);
            notice = c.adverts["notice"];
            Json mine = notice;
            mine["type"] = type.toStdString();
            mine["url_str"] = urlStr.toStdString();
            mine["url"] = "https://wrong.example/";
            mine["router"] = "homeplotpage";
            c.adverts["notice"] = mine;
        }
        // The guard takes the same mutex. The block above has ended by now, so the lock is free
        // for it and for the server's answer to the page opened next.
        const auto restore = qScopeGuard([&c, notice] {
            std::lock_guard lock(c.mutex);
            c.adverts["notice"] = notice;
        });
        HomeContentDetailState* s = open(demoArticle(true), 0);
        QVERIFY(s);
        TapBox* picture = nullptr;
        // The pop-up comes some time after the page, so the picture is looked up anew with each
        // try, and it must also be visible before it is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(
            (picture = m_window->findChild<TapBox*>(QStringLiteral("picture"))) &&
                picture->isVisible(),
            5000);
        QTest::mouseClick(picture, Qt::LeftButton);
        // Checking both lists also catches a tap that opens the right target and something else
        // besides.
        QCOMPARE(m_routes, route.isEmpty() ? QStringList() : QStringList{route});
        QCOMPARE(browser, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    // One advert in the right column stands in its middle; two stand at its two ends.
    void advertRowOfTheRightColumn_data() {
        QTest::addColumn<bool>("qun");
        QTest::addColumn<bool>("red");
        QTest::newRow("group advert alone") << true << false;
        QTest::newRow("mail advert alone") << false << true;
        QTest::newRow("both") << true << true;
    }

    // The adverts are switched off by making them null on the server. What is left is found in the
    // right column by its size and compared with the edges of the column.
    void advertRowOfTheRightColumn() {
        QFETCH(bool, qun);
        QFETCH(bool, red);
        DemoContent& c = *m_server->content();
        Json adverts;
        {
            std::lock_guard lock(c.mutex);
            adverts = c.adverts;
            if (!qun)
                c.adverts["qun_ad"] = nullptr;
            if (!red)
                c.adverts["redbag_ad"] = nullptr;
        }
        const auto restore = qScopeGuard([&c, adverts] {
            std::lock_guard lock(c.mutex);
            c.adverts = adverts;
        });
        HomeContentDetailState* s = open(demoArticle(false), 0);
        QVERIFY(s);
        QTest::qWait(50);
        QList<QRect> boxes;
        QWidget* right = s->rightColumn();
        // The advert boxes are told apart from the column's other tap boxes by this scaled size
        // alone, so it must follow any change to how the adverts are drawn.
        const QSize adSize(DesktopExtension::wi(144), DesktopExtension::wi(49.5));
        for (TapBox* box : right->findChildren<TapBox*>())
            if (box->isVisible() && box->size() == adSize)
                boxes << QRect(box->mapTo(right, QPoint()), box->size());
        QCOMPARE(boxes.size(), int(qun) + int(red));
        const int left = DesktopExtension::wi(13);
        // The width between the two margins, each of which is left wide.
        const int inner = right->width() - 2 * left;
        if (boxes.size() == 1) {
            // One pixel of difference is allowed, because halving whole pixels can round either
            // way.
            QVERIFY2(std::abs(boxes[0].center().x() - (left + inner / 2)) <= 1,
                     qPrintable(QString::number(boxes[0].x())));
        } else {
            // findChildren knows nothing of positions, so the boxes are sorted from left to right
            // first.
            std::sort(boxes.begin(), boxes.end(),
                      [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
            QCOMPARE(boxes[0].x(), left);
            // The right edge is counted as x plus width, since QRect::right() lies one pixel
            // before it.
            QCOMPARE(boxes[1].x() + boxes[1].width(), left + inner);
        }
    }

    // A title of many lines shows three, the third cut with an ellipsis.
    void longTitleTakesThreeLines() {
        const long long cid = demoArticle(false);
        DemoContent& c = *m_server->content();
        std::string title;
        // Nine characters, 40 times over, make 360, far more than three lines can hold.
        for (int i = 0; i < 40; ++i)
            title += "一个很长很长的标题";
        Json before;
        {
            std::lock_guard lock(c.mutex);
            Json* item = c.contentMut(cid);
            // A failure here returns before the title is changed, so there is nothing to restore
            // yet.
            QVERIFY(item);
            before = (*item)["title"];
            (*item)["title"] = title;
        }
        const auto restore = qScopeGuard([&c, cid, before] {
            std::lock_guard lock(c.mutex);
            (*c.contentMut(cid))["title"] = before;
        });
        HomeContentDetailState* s = open(cid, 0);
        QVERIFY(s);
        auto* label = s->findChild<QLabel*>(QStringLiteral("detailTitle"));
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        // The bounds allow 3 pixels for rounding. With a font height of 20 and a line spacing of
        // 22, heights from 57 to 69 pass, so two lines (about 44) and four (about 88) both fail.
        QVERIFY2(label->height() <= 3 * metrics.lineSpacing() + 3 &&
                     label->height() >= 3 * metrics.height() - 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(label->height()).arg(metrics.height())));
    }

    // The mail advert's success dialog shows its check mark, and its note in at most five lines.
    void mailSubscriptionSuccessShowsItsMark() {
        const char* path = "/api/user/emailSubscribe";
        // A copy of the handler is kept, because adding a route under the same path takes the
        // place of the old one. The guard puts it back for the later tests.
        const RouteTable::Handler demo = *m_server->routes().find(path);
        m_server->routes().add(path, [](const RouteTable::Request&) {
            return RouteTable::ok({{"is_subscribe", 1}});
        });
        const auto restore =
            qScopeGuard([this, path, demo] { m_server->routes().add(path, demo); });
        HomeContentDetailState* s = open(demoArticle(false), 0);
        QVERIFY(s);
        QTest::qWait(50);
        QWidget* right = s->rightColumn();
        const QSize adSize(DesktopExtension::wi(144), DesktopExtension::wi(49.5));
        // Both adverts have the same size, so the mail advert is picked as the one furthest to the
        // right.
        TapBox* mail = nullptr;
        for (TapBox* box : right->findChildren<TapBox*>())
            if (box->isVisible() && box->size() == adSize &&
                (!mail || box->mapTo(right, QPoint()).x() > mail->mapTo(right, QPoint()).x()))
                mail = box;
        QVERIFY(mail);
        QTest::mouseClick(mail, Qt::LeftButton);
        DialogOverlay* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = m_window->findChild<DialogOverlay*>()) && dialog->isVisible(), 10000);
        bool mark = false;
        // The mark has to be visible as well as present, so a hidden image of that name does not
        // pass.
        for (LocalPNG* png : dialog->findChildren<LocalPNG*>())
            mark = mark ||
                   (png->name() == QStringLiteral("ov_check_circle_green") && png->isVisible());
        QVERIFY(mark);
        QLabel* note = nullptr;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text() == Utils::txt(QStringLiteral("dyyxgz")))
                note = l;
        QVERIFY(note);
        // The 2 extra pixels are for rounding; a sixth line would go beyond them.
        QVERIFY(note->height() <= 5 * QFontMetrics(note->font()).lineSpacing() + 2);
        dialog->dismiss();
    }

    // With the replies sheet open, the back keys and the mouse's back button close the sheet
    // only; the next one closes the page. The keyboard is the sheet's while it is open.
    void backClosesTheSheetFirst_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("back key") << "back-key";
        QTest::newRow("mouse back button") << "mouse";
    }

    void backClosesTheSheetFirst() {
        QFETCH(QString, how);
        // Keyboard focus, which is checked further down, needs an active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        HomeContentDetailState* s = open(ReadingRoutes::kArticle);
        QVERIFY(s);
        QWidget* page = m_split->topPage();
        clickPart(s, 1, [](CommentItem* item) -> QWidget* { return item->moreLine(); });
        // The QPointer turns null when the sheet is deleted, and that is how the test sees it
        // close.
        QPointer<RepliesSheet> sheet = m_window->findChild<RepliesSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->list()->isLoading(), 10000);
        // The keys are sent to the window itself, while the mouse button goes to the widget under
        // it: the sheet's list at first and the page's list at the end.
        const auto back = [&](QWidget* over) {
            if (how == u"alt-left")
                QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier);
            else if (how == u"back-key")
                QTest::keyClick(m_window.get(), Qt::Key_Back);
            else
                QTest::mouseClick(over, Qt::BackButton);
        };
        back(sheet->listWidget()->listView()->viewport());
        QTRY_VERIFY(!sheet);
        // The first step back must be used up by the sheet, leaving the same page on top.
        QCOMPARE(m_split->topPage(), page);
        // Opened again, the sheet has the keyboard, and a click on the page under it does not
        // take it back.
        clickPart(s, 1, [](CommentItem* item) -> QWidget* { return item->moreLine(); });
        sheet = m_window->findChild<RepliesSheet*>();
        QVERIFY(sheet);
        const auto sheetHasFocus = [&sheet] {
            QWidget* focus = QApplication::focusWidget();
            // The focus may rest on the sheet or on any widget inside it.
            return focus && (focus == sheet || sheet->isAncestorOf(focus));
        };
        QTRY_VERIFY(sheetHasFocus());
        // The list under the sheet asks for the focus directly, and the sheet must still have it
        // afterwards.
        s->listView()->setFocus();
        QVERIFY(sheetHasFocus());
        sheet->closeSheet();
        QTRY_VERIFY(!sheet);
        // With no sheet left, the same input now closes the page.
        back(s->listView()->viewport());
        QTRY_VERIFY(m_split->topPage() != page);
    }

    void rules_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("badge");
        // A count of 0 gives no text at all, 99 is the last number written out and 100 the first
        // that becomes "99+".
        QTest::newRow("0") << qint64(0) << QString();
        QTest::newRow("99") << qint64(99) << QStringLiteral("99");
        QTest::newRow("100") << qint64(100) << QStringLiteral("99+");
    }

    void rules() {
        QFETCH(qint64, count);
        QFETCH(QString, badge);
        QCOMPARE(DetailRules::badgeText(count), badge);
    }

    void titleAndHotSearchRules() {
        const Json cats = Json::array({{{"mid", 1}, {"name", "a"}}, {{"mid", 2}, {"name", "b"}}});
        // With an empty first list the title is made of the names in the second, joined by the
        // wide bar; with both empty it is empty.
        QCOMPARE(DetailRules::title(Json::array(), cats), QStringLiteral("a｜b"));
        QCOMPARE(DetailRules::title(Json::array(), Json::array()), QString());
        // The entry points to the page already open when the id in its route is the page's own, so
        // 42 matches and 43 does not.
        const Json self = {{"url_str", "homecontentdetailpage??id=42"}};
        QVERIFY(DetailRules::hotSearchIsSelf(self, QStringLiteral("42")));
        QVERIFY(!DetailRules::hotSearchIsSelf(self, QStringLiteral("43")));
        // The same stale state as in likeThenUnlike, here on the rule alone: taking away a like at
        // 0 leaves 0, not -1.
        Json stale = {{"is_like", 1}, {"like_num", 0}};
        DetailRules::toggle(stale, "is_like", "like_num");
        QCOMPARE(stale["like_num"].get<qint64>(), qint64(0));
        // The time of day is dropped. An empty date and the all-zero one both give no text, so no
        // senseless date appears in the author line.
        QCOMPARE(HomeContentDetailState::dateText(QStringLiteral("2026-03-04 05:06:07")),
                 QStringLiteral("2026年03月04日"));
        QCOMPARE(HomeContentDetailState::dateText(QString()), QString());
        QCOMPARE(HomeContentDetailState::dateText(QStringLiteral("0000-00-00 00:00:00")),
                 QString());
        // The topic page writes the date with slashes and also reads the form with a "T" before
        // the time.
        QCOMPARE(HomeTopicDetailState::dateText(QStringLiteral("2026-03-04T05:06:07")),
                 QStringLiteral("2026/03/04"));
    }

private:
    // Lists the pages of the comment requests in the order of the log, repeats included. The order
    // shows retries and refreshes that a plain count would hide.
    std::vector<int> pagesAsked() {
        std::vector<int> pages;
        for (const Json& e : m_server->log().entriesFor(kComments))
            pages.push_back(str(e["params"]["page"]).toInt());
        return pages;
    }

    // Sees only the toasts that are up at this moment, so a test has to ask before the toast
    // closes, usually within a QTRY.
    static bool toastShown(const QString& text) {
        for (ToastBox* t : OverlayLayer::instance().toasts())
            if (t->text() == text)
                return true;
        return false;
    }

    // A demo article the reader may open, with the stand-in's "notice" advert (every tenth
    // content; the fifth of each ten has the address notice instead) or with no notice.
    long long demoArticle(bool notice) {
        DemoContent& c = *m_server->content();
        std::lock_guard lock(c.mutex);
        for (const Json& item : c.contents) {
            const long long cid = item["cid"].get<long long>();
            // For example, 20 fits a test that needs the notice and 13 one that needs none, while
            // 15 fits neither because it carries the address notice. If no content fits, the
            // result is 0.
            if (item.value("type", std::string()) == "post" && item.value("_mid", 0) != 6 &&
                (notice ? cid % 10 == 0 : cid % 5 != 0))
                return cid;
        }
        return 0;
    }

    // Returns once the page has its state object, which does not mean that its data has loaded.
    // Tests of failing pages use this directly and do their own waiting.
    BaseWidget* push(long long cid) {
        auto* page = new HomeContentDetailPage(QString::number(cid));
        m_split->push(page);
        if (!QTest::qWaitFor([page] { return page->state() != nullptr; }, 5000))
            return nullptr;
        return page->state() ? page : nullptr;
    }

    // `pictures`: the body's pictures to wait for (the fixture article shows three).
    HomeContentDetailState* open(long long cid, int pictures = 3) {
        // Any step that fails or takes too long gives null, so each caller checks the result
        // before using it.
        BaseWidget* page = push(cid);
        if (!page)
            return nullptr;
        auto* s = qobject_cast<HomeContentDetailState*>(page->state());
        if (!s || !QTest::qWaitFor([s] { return !s->isLoading(); }, 10000))
            return nullptr;
        // The body's pictures change its height, and the comments' places with it, as they come.
        if (!QTest::qWaitFor(
                [s, pictures] {
                    return s->htmlView() && s->htmlView()->picturesShown() >= pictures;
                },
                10000))
            return nullptr;
        QCoreApplication::processEvents();
        // A last short pause for layout work that the pictures may have started.
        QTest::qWait(50);
        return s;
    }

    std::unique_ptr<StandinServer> m_server;
    // Declared before the two boxes so that it is destroyed after them; the directory is removed
    // only when they are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<KvBox> m_imageBox;
    std::unique_ptr<QWidget> m_window;
    SplitView* m_split = nullptr;
    QStringList m_routes;
    QStringList m_toasts;
};

QTEST_MAIN(TestArticlePage)
#include "test_article_page.moc"
