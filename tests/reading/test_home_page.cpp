#include "cards/banner_swiper.h"
#include "home/home_content_page.h"
#include "home/home_list_delegate.h"
#include "home/home_page.h"
#include "home/secret_overlay.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "reading_test_support.h"
#include "shell/gen_custom_nav.h"
#include "store/base_store.h"

#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <chrono>
#include <future>

using namespace ShellTest;
using namespace ReadingTest;

namespace {

constexpr const char* kCategories = "/api/contents/list_category";
constexpr const char* kContents = "/api/contents/list_contents";

UserModel member(qint64 vipLevel) {
    UserModel u;
    u.username = QStringLiteral("reader");
    u.vip_level = vipLevel;
    return u;
}

void setTips(const QString& tips) {
    ConfigModel config;
    BconfModel bconf;
    bconf.secret_tips = tips;
    config.config = bconf;
    BaseStore::instance().setConfig(config);
}

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fx.start(1)); }
    void cleanupTestCase() { m_fx.stop(); }
    void cleanup() { m_routes.restore(); }
    void init() {
        m_fx.reset();
        newRun();
        AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
        m_jumps.routes.clear();
        m_jumps.install();
        BaseStore::instance().setUser(member(1));
    }

    void opensOnTheCategoryShownFirst();
    void pagesUntilAnEmptyPageAndRefreshStartsAgain();
    void failedPagesKeepTheirNumber();
    void failedCategoriesShowTheRetry();
    void emptyCategoryShowsNoData();
    void overlayRule_data();
    void overlayRule();
    void secretCategoryIsCoveredForNonMembers();
    void secretOverlayBlursEvenly();
    void answersForAClosedTabAreDropped();
    void scrollStepPaintsOnlyWhatComesIn();

private:
    HomePage* showHome() {
        auto* home = new HomePage;
        m_fx.show(home);
        return home;
    }
    HomeContentPage* waitForRows(HomePage* home, int index) {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait); }();
        HomeContentPage* page = home->contentPage(index);
        if (!page)
            return nullptr;
        page->activate();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->list()->isLoading(), kWait); }();
        return page;
    }

    Fixture m_fx;
    Routes m_routes{m_fx};
    Jumps m_jumps;
};

void TestHomePage::opensOnTheCategoryShownFirst() {
    HomePage* home = showHome();
    QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait);
    // The demo's first category is not the one marked to be shown first.
    QVERIFY(home->categories().size() > 2);
    QCOMPARE(home->categories()[0].value("show_first", 0), 0);
    QCOMPARE(home->initialIndex(), 1);
    QCOMPARE(home->nav()->currentIndex(), 1);
    QCOMPARE(home->nav()->titles().at(1), QStringLiteral("推荐"));

    HomeContentPage* page = home->contentPage(1);
    QTRY_VERIFY_WITH_TIMEOUT(!page->list()->isLoading(), kWait);
    // Categories first, then page 1 of the shown category only; the others wait to be shown.
    QCOMPARE(paramsOf(m_fx, kCategories).size(), size_t(1));
    const std::vector<Json> asked = paramsOf(m_fx, kContents);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0]["mid"], Json(1));
    QCOMPARE(asked[0]["page"], Json(1));
    QVERIFY(!home->contentPage(0)->activated());

    // The carousel stands in the first row, over the article cards.
    QCOMPARE(page->listWidget()->shown(), PagedListWidget::Shown::Rows);
    QVERIFY(!page->banner().empty());
    QVERIFY(HomeListDelegate::isBannerRow(*page->list()->model()->item(0)));
    QVERIFY(page->bannerView());
    QCOMPARE(page->bannerView()->count(), int(page->banner().size()));
    QVERIFY(page->bannerView()->isVisible());
    QCOMPARE(page->bannerView()->parentWidget(), page->listWidget()->listView()->viewport());
    QVERIFY(!page->overlay());

    // Selecting another tab loads it then.
    home->nav()->select(2);
    QTRY_VERIFY_WITH_TIMEOUT(!home->contentPage(2)->list()->isLoading(), kWait);
    QCOMPARE(paramsOf(m_fx, kContents).back()["mid"], home->categories()[2]["mid"]);
}

void TestHomePage::pagesUntilAnEmptyPageAndRefreshStartsAgain() {
    HomePage* home = showHome();
    HomeContentPage* page = waitForRows(home, 1);
    QVERIFY(page);
    PagedList* list = page->list();
    const int firstRows = list->model()->size();
    bool noMore = false;
    for (int i = 0; i < 20 && !noMore; ++i) {
        bool answered = false;
        list->loadMore([&](bool end) {
            answered = true;
            noMore = end;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
    }
    QVERIFY(noMore);
    const QList<qint64> pages = pagesOf(m_fx, kContents);
    QVERIFY(pages.size() >= 3);
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(pages.at(i), qint64(i + 1));
    QVERIFY(list->model()->size() > firstRows);
    // Only the first page brings the carousel; later ones add cards after it.
    QCOMPARE(page->bannerView()->count(), int(page->banner().size()));

    bool refreshed = false;
    list->refresh([&] { refreshed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, kWait);
    QVERIFY(!list->isNoMore());
    QCOMPARE(list->model()->size(), firstRows);
    QCOMPARE(pagesOf(m_fx, kContents).back(), qint64(1));

    // A pull-to-refresh holds the carousel still until page 1 is back; page 1 is held at the
    // stand-in until the still carousel has been seen.
    QVERIFY(page->bannerView()->autoplaying());
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const Json mark = runMark().toStdString();
    m_routes.wrap(kContents, [released, mark](const RouteTable::Request& r,
                                              const RouteTable::Handler& demo) {
        if (r.params.value("oauth_id", Json()) == mark && r.params.value("page", Json()) == Json(1))
            released.wait_for(std::chrono::seconds(60));
        return demo(r);
    });
    page->listWidget()->container()->callRefresh();
    QTRY_VERIFY_WITH_TIMEOUT(!page->bannerAutoplay(), kWait);
    QVERIFY(!page->bannerView()->autoplaying());
    release->set_value();
    QTRY_VERIFY_WITH_TIMEOUT(page->bannerAutoplay() && page->bannerView()->autoplaying(), kWait);
}

void TestHomePage::failedPagesKeepTheirNumber() {
    // A failed first page shows the error view; its retry asks page 1 again.
    m_routes.failPage(kContents, 1);
    HomePage* home = showHome();
    QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait);
    HomeContentPage* page = home->contentPage(1);
    QTRY_COMPARE_WITH_TIMEOUT(page->listWidget()->shown(), PagedListWidget::Shown::Error, kWait);
    tap(page->listWidget()->current());
    QTRY_COMPARE_WITH_TIMEOUT(page->listWidget()->shown(), PagedListWidget::Shown::Rows, kWait);
    QCOMPARE(pagesOf(m_fx, kContents), (QList<qint64>{1, 1}));

    // Page 2 and 3 load; page 4 fails and is asked again, not skipped.
    PagedList* list = page->list();
    const auto more = [&] {
        bool answered = false;
        list->loadMore([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
    };
    more();
    more();
    const int rowsBefore = list->model()->size();
    m_routes.failPage(kContents, 4);
    more();
    QVERIFY(list->hasNetError());
    QCOMPARE(list->page(), 3);
    // The rows already shown stay.
    QCOMPARE(list->model()->size(), rowsBefore);
    QCOMPARE(page->listWidget()->shown(), PagedListWidget::Shown::Rows);
    more();
    QVERIFY(!list->hasNetError());
    QCOMPARE(pagesOf(m_fx, kContents), (QList<qint64>{1, 1, 2, 3, 4, 4}));
    QVERIFY(list->model()->size() > rowsBefore);
}

void TestHomePage::failedCategoriesShowTheRetry() {
    Fault f = Fault::of(Fault::Kind::BadGateway);
    f.times = 1;
    m_fx.server->faults().set(kCategories, f);
    HomePage* home = showHome();
    QTRY_VERIFY_WITH_TIMEOUT(home->isNetError(), kWait);
    QVERIFY(!home->nav());
    QList<QWidget*> shown;
    for (QWidget* child : home->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown << child;
    QCOMPARE(shown.size(), 1);
    tap(shown.first());
    QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait);
    QVERIFY(!home->isNetError());
    QCOMPARE(paramsOf(m_fx, kCategories).size(), size_t(2));
}

void TestHomePage::emptyCategoryShowsNoData() {
    HomePage* home = showHome();
    HomeContentPage* page = waitForRows(home, 0);
    QVERIFY(page);
    QCOMPARE(page->listWidget()->shown(), PagedListWidget::Shown::Empty);
    QVERIFY(!page->bannerView());

    // An empty category list leaves an empty tab: no bar, no placeholder.
    const auto demo = m_fx.server->routes().find(kCategories);
    QVERIFY(demo);
    m_fx.server->routes().add(kCategories, [](const RouteTable::Request&) {
        return RouteTable::ok({{"list", Json::array()}});
    });
    auto* bare = new HomePage;
    m_fx.show(bare);
    QTRY_COMPARE_WITH_TIMEOUT(paramsOf(m_fx, kCategories).size(), size_t(2), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(bare->categories().empty() && !bare->isNetError(), kWait);
    QVERIFY(!bare->nav());
    m_fx.server->routes().add(kCategories, *demo);
}

void TestHomePage::overlayRule_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("vip"); // -1: no user loaded
    QTest::addColumn<bool>("covered");
    QTest::newRow("secret, no VIP") << "secret" << 0 << true;
    QTest::newRow("secret, VIP 1") << "secret" << 1 << false;
    QTest::newRow("secret, VIP 3") << "secret" << 3 << false;
    QTest::newRow("secret, no user") << "secret" << -1 << false;
    QTest::newRow("category, no VIP") << "category" << 0 << false;
    QTest::newRow("empty type, no VIP") << "" << 0 << false;
}

void TestHomePage::overlayRule() {
    QFETCH(QString, type);
    QFETCH(int, vip);
    QFETCH(bool, covered);
    const std::optional<qint64> level = vip < 0 ? std::nullopt : std::optional<qint64>(vip);
    QCOMPARE(HomeContentPage::overlayRule(type, level), covered);
}

void TestHomePage::secretCategoryIsCoveredForNonMembers() {
    setTips(QStringLiteral("仅限会员#开通后即可阅读#"));
    BaseStore::instance().setUser(member(0));
    HomePage* home = showHome();
    QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait);
    int secret = -1;
    for (size_t i = 0; i < home->categories().size(); ++i)
        if (home->categories()[i]["type"] == "secret")
            secret = int(i);
    QVERIFY(secret >= 0);
    home->nav()->select(secret);
    HomeContentPage* page = home->contentPage(secret);
    // The list is still downloaded: the server decides what a member may read.
    QTRY_COMPARE_WITH_TIMEOUT(page->listWidget()->shown(), PagedListWidget::Shown::Rows, kWait);
    SecretOverlay* overlay = page->overlay();
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), page->rect());
    // A trailing "#" gives an empty last line.
    QCOMPARE(overlay->lines(), (QStringList{QStringLiteral("仅限会员"),
                                            QStringLiteral("开通后即可阅读"), QString()}));
    // The list beneath is blurred as a picture under the dimming, not drawn through an effect.
    QVERIFY(!page->listWidget()->graphicsEffect());
    QTRY_VERIFY_WITH_TIMEOUT(overlay->backdropReady(), kWait);

    // Wheel turns stop at the overlay; the list beneath does not move.
    QScrollBar* bar = page->listWidget()->listView()->verticalScrollBar();
    const int before = bar->value();
    QWheelEvent wheel(QPointF(overlay->rect().center()),
                      QPointF(overlay->mapToGlobal(overlay->rect().center())), QPoint(),
                      QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(overlay, &wheel);
    QCOMPARE(bar->value(), before);

    // A tap off the button opens the VIP centre too.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->buttonRect().center());
    QCOMPARE(m_jumps.routes, (QStringList{QStringLiteral("/minevipcenterpage"),
                                          QStringLiteral("/minevipcenterpage")}));

    // A member sees the list itself; the rule is decided again when the page shows again.
    BaseStore::instance().setUser(member(1));
    page->hide();
    page->show();
    QVERIFY(!page->overlay());
    QVERIFY(!page->listWidget()->graphicsEffect());

    // No tips: one empty line above the button.
    setTips(QString());
    BaseStore::instance().setUser(member(0));
    page->hide();
    page->show();
    QVERIFY(page->overlay());
    QCOMPARE(page->overlay()->lines(), QStringList{QString()});
}

// Over a white list with one black block, the blur is even to the rim and dimmed by half: the
// edges and corners are the grey of white at half its light, and the text and button stand
// once, sharp, in the middle.
void TestHomePage::secretOverlayBlursEvenly() {
    QWidget frame;
    frame.resize(600, 400);
    auto* list = new QScrollArea(&frame);
    list->setFrameShape(QFrame::NoFrame);
    list->setGeometry(frame.rect());
    QPalette white = list->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    list->viewport()->setPalette(white);
    list->viewport()->setAutoFillBackground(true);
    // A widget of the viewport's own, as a carousel is.
    auto* block = new QWidget(list->viewport());
    block->setGeometry(40, 40, 60, 60);
    // Drawn by its style sheet: not opaque, so the viewport draws beneath it each time.
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("background:black;"));
    auto* overlay = new SecretOverlay(QStringLiteral("仅限会员"), &frame);
    overlay->setBackdrop(list);
    overlay->setGeometry(frame.rect());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->backdropReady(), kWait);
    const QImage shown = frame.grab().toImage();
    const auto grey = [&](int x, int y) { return qGray(shown.pixel(x, y)); };
    for (const QPoint at : {QPoint(599, 0), QPoint(0, 399), QPoint(599, 399), QPoint(300, 0),
                            QPoint(300, 399), QPoint(599, 200), QPoint(590, 390)})
        QVERIFY2(
            qAbs(grey(at.x(), at.y()) - 127) <= 3,
            qPrintable(
                QStringLiteral("%1,%2: %3").arg(at.x()).arg(at.y()).arg(grey(at.x(), at.y()))));
    // The black block is blurred: no hard edge, darker at its middle than its rim.
    QVERIFY(grey(70, 70) < 110);
    QVERIFY(qAbs(grey(38, 70) - grey(42, 70)) < 60);
    // Nothing of the text or button outside their block.
    const QRect button = overlay->buttonRect();
    for (int y = button.bottom() + 30; y < 399; y += 5)
        QVERIFY2(qAbs(grey(300, y) - 127) <= 3, qPrintable(QString::number(y)));

    // The viewport's own widget drawing anew (a carousel turning) takes no new picture; rows
    // drawn anew do (the grab above drew them too).
    QTRY_VERIFY_WITH_TIMEOUT(overlay->backdropReady(), kWait);
    const int taken = overlay->backdropsTaken();
    block->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(overlay->backdropsTaken(), taken);
    QVERIFY(overlay->backdropReady());
    list->viewport()->repaint(QRect(300, 300, 20, 20));
    QTRY_COMPARE_WITH_TIMEOUT(overlay->backdropsTaken(), taken + 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->backdropReady(), kWait);
}

void TestHomePage::answersForAClosedTabAreDropped() {
    HomePage* home = showHome();
    QTRY_VERIFY_WITH_TIMEOUT(home->nav(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!home->contentPage(1)->list()->isLoading(), kWait);
    // The tab closes while its first page, banner and all, is on its way: the answer comes to
    // the client and is dropped there, with nothing left to reach.
    Fault slow = Fault::delay(1000);
    slow.times = 1;
    m_fx.server->faults().set(kContents, slow);
    ApiReplies replies;
    home->contentPage(1)->list()->refresh();
    m_fx.clearWindow();
    QTRY_VERIFY_WITH_TIMEOUT(replies.handedOver(1), kWait);
    QCOMPARE(replies.received(), 1);
    const auto asked = paramsOf(m_fx, kContents);
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked.back().value("page", Json()), Json(1));
}

void TestHomePage::scrollStepPaintsOnlyWhatComesIn() {
    // The feed stands on the page's white: a scroll step moves what is drawn and paints only the
    // strip that comes into view, not the whole viewport and the page behind it.
    HomePage* home = showHome();
    HomeContentPage* page = waitForRows(home, 1);
    QVERIFY(page);
    RefreshListView* view = page->listWidget()->listView();
    QScrollBar* bar = view->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 2 * view->viewport()->height(), kWait);
    struct Heights : QObject {
        QList<int> painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted << static_cast<QPaintEvent*>(e)->region().boundingRect().height();
            return false;
        }
    } heights;
    view->viewport()->installEventFilter(&heights);
    // Past the carousel, whose turning repaints it, and once the covers in view have come.
    bar->setValue(view->viewport()->height());
    for (int waited = 0; waited < 50; ++waited) {
        heights.painted.clear();
        QTest::qWait(300);
        if (heights.painted.isEmpty())
            break;
    }
    QVERIFY(heights.painted.isEmpty());
    for (int step = 0; step < 5; ++step) {
        bar->setValue(bar->value() + 37);
        QTRY_VERIFY_WITH_TIMEOUT(heights.painted.size() > step, kWait);
    }
    view->viewport()->removeEventFilter(&heights);
    for (int height : heights.painted)
        QVERIFY2(
            height < view->viewport()->height() / 2,
            qPrintable(
                QStringLiteral("painted %1 of %2 px").arg(height).arg(view->viewport()->height())));
}

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
