#include "cards/post_card.h"
#include "global/app_global.h"
#include "home/home_label_page.h"
#include "home/home_search_page.h"
#include "home/search_child_page.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/dialog_overlay.h"
#include "overlays/dialogs.h"
#include "overlays/overlay_layer.h"
#include "page/page_header.h"
#include "page/split_view.h"
#include "reading_test_support.h"
#include "routing/route_string.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "store/box_keys.h"
#include "theme/desktop_extension.h"

#include <QLineEdit>
#include <QtMath>

#include <chrono>
#include <thread>

using namespace ShellTest;
using namespace ReadingTest;

namespace {

constexpr const char* kTag = "/api/contents/list_contents_tag";
constexpr const char* kOptions = "/api/contents/search_options";
constexpr const char* kSearch = "/api/contents/search";
constexpr const char* kPosts = "/api/community/search";

QStringList stored() {
    return BoxKeys::searchRecord.read(*AppGlobal::settingsBox).value_or(QStringList{"unreadable"});
}

} // namespace

class TestLabelSearch : public QObject {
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
        m_toasts.clear();
        Utils::hooks().showText = [this](const QString& text) { m_toasts << text; };
    }

    void namesDecodeLeniently_data();
    void namesDecodeLeniently();
    void labelPageFromAHotTagRoute();
    void labelPageWithoutArguments();
    void labelPageFailureCoversTheBody();
    void historyIsKeptInTheBox();
    void searchMakesResultTabsOfItsWord();
    void sameWordAgainSendsNothing();
    void answersForAReplacedWordSayNothing();
    void emptyingTheFieldBringsBackTheStart();
    void failedHotDataLeavesTheSearchUsable();
    void oneBarWithOneBackArrow();
    void olderAnswerLeavesTheNewerBusyView();
    void searchAnswerLeavesADialogOpenedMeanwhile();
    void resultTabIsBlankWhileLoadingAndPostsStandApart();

private:
    HomeLabelPageState* showLabel(const QString& id, const QString& name) {
        auto* page = new HomeLabelPage(id, name);
        m_fx.show(page);
        // A page added to a shown window mounts when it shows, on the next turn of the loop.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->state(), kWait); }();
        return static_cast<HomeLabelPageState*>(page->state());
    }
    HomeSearchPageState* showSearch() {
        auto* page = new HomeSearchPage;
        m_fx.show(page);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->state(), kWait); }();
        auto* state = static_cast<HomeSearchPageState*>(page->state());
        [&] { QTRY_VERIFY_WITH_TIMEOUT(state && !state->isLoading(), kWait); }();
        return state;
    }
    // Requests of this test for page 1 of `path`.
    int firstPages(const char* path) const {
        int n = 0;
        for (const Json& p : paramsOf(m_fx, path))
            n += p["page"] == 1 ? 1 : 0;
        return n;
    }
    static void search(HomeSearchPageState* s, const QString& word) {
        s->field()->setText(word);
        s->searchInfo();
    }

    Fixture m_fx;
    Routes m_routes{m_fx};
    Jumps m_jumps;
    QStringList m_toasts;
};

void TestLabelSearch::namesDecodeLeniently_data() {
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("slash and percent") << "a%2Fb%25c"
                                       << "a/b%c";
    QTest::newRow("chinese") << "%E7%BA%AA%E5%BD%95%E7%89%87"
                             << "纪录片";
    QTest::newRow("plain") << "travel"
                           << "travel";
    QTest::newRow("malformed escape") << "100%zz"
                                      << "100%zz";
    QTest::newRow("lone percent at the end") << "50%"
                                             << "50%";
    QTest::newRow("escape cut short") << "a%2"
                                      << "a%2";
    QTest::newRow("bytes that are not UTF-8") << "%FF%FEok"
                                              << "\uFFFD\uFFFDok";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLabelSearch::namesDecodeLeniently() {
    QFETCH(QString, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(HomeLabelPage::decodeName(encoded), decoded);
}

void TestLabelSearch::labelPageFromAHotTagRoute() {
    // The route a hot tag opens keeps a name with "/" and "%" in one argument.
    const QString route = HomeSearchPageState::labelRoute({{"mid", 101}, {"name", "a/b%c"}});
    const auto parts = RouteString::split(route);
    QVERIFY(parts);
    QCOMPARE(parts->name, QStringLiteral("homelabelpage"));
    QCOMPARE(parts->args.size(), 2);
    HomeLabelPageState* label = showLabel(parts->args.at(0), parts->args.at(1));
    QCOMPARE(label->title(), QStringLiteral("a/b%c"));
    QTRY_COMPARE_WITH_TIMEOUT(label->shown(), HomeLabelPageState::Shown::Row, kWait);
    QCOMPARE(label->listWidget()->shown(), PagedListWidget::Shown::Rows);
    QVERIFY(label->column() && label->column()->isVisible());
    // A short list may ask for its next page by itself; the first is the one of the route.
    const std::vector<Json> asked = paramsOf(m_fx, kTag);
    // The tag id goes out as the text it came as.
    QCOMPARE(asked[0]["mid"], Json("101"));
    QCOMPARE(asked[0]["page"], Json(1));
}

void TestLabelSearch::labelPageWithoutArguments() {
    HomeLabelPageState* label = showLabel(QString(), QString());
    QCOMPARE(label->title(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(label->shown(), HomeLabelPageState::Shown::Row, kWait);
    // No rows: the no-data view beside the right-hand column.
    QCOMPARE(label->listWidget()->shown(), PagedListWidget::Shown::Empty);
    QCOMPARE(paramsOf(m_fx, kTag).at(0)["mid"], Json(""));
}

void TestLabelSearch::labelPageFailureCoversTheBody() {
    m_routes.failPage(kTag, 1);
    HomeLabelPageState* label = showLabel(QStringLiteral("101"), QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(label->shown(), HomeLabelPageState::Shown::Error, kWait);
    tap(label->current());
    QTRY_COMPARE_WITH_TIMEOUT(label->shown(), HomeLabelPageState::Shown::Row, kWait);
    QCOMPARE(pagesOf(m_fx, kTag).mid(0, 2), (QList<qint64>{1, 1}));
}

void TestLabelSearch::historyIsKeptInTheBox() {
    HomeSearchPageState* s = showSearch();
    QVERIFY(s->searchHistory().isEmpty());
    for (const char* word : {"x", "y", "x"})
        search(s, QString::fromLatin1(word));
    QCOMPARE(stored(), (QStringList{"x", "y"}));
    QCOMPARE(s->searchHistory(), (QStringList{"x", "y"}));
    // A word of spaces is searched and kept as typed.
    search(s, QStringLiteral("  "));
    QCOMPARE(stored(), (QStringList{"x", "y", "  "}));
    s->removeWord(QStringLiteral("y"));
    QCOMPARE(stored(), (QStringList{"x", "  "}));

    // A new page reads it back; the clear link empties it.
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);
    m_fx.clearWindow();
    HomeSearchPageState* again = showSearch();
    QCOMPARE(again->searchHistory(), (QStringList{"x", "  "}));
    auto* clear = again->startBody()->findChild<QWidget*>(QStringLiteral("searchClear"));
    tap(clear);
    QCOMPARE(stored(), QStringList());
    QVERIFY(again->searchHistory().isEmpty());
}

void TestLabelSearch::searchMakesResultTabsOfItsWord() {
    HomeSearchPageState* s = showSearch();
    QVERIFY(!s->hotTags().empty());
    QVERIFY(!s->hotList().empty());
    search(s, QStringLiteral("城市"));
    QVERIFY(s->isSearched());
    QVERIFY(s->results());
    QCOMPARE(s->results()->titles(), (QStringList{Utils::txt(QStringLiteral("wenzhan")),
                                                  Utils::txt(QStringLiteral("tiez"))}));
    SearchChildPage* articles = s->resultTab(0);
    SearchChildPage* posts = s->resultTab(1);
    QTRY_COMPARE_WITH_TIMEOUT(articles->listWidget()->shown(), PagedListWidget::Shown::Rows, kWait);
    // The page's own search and the articles tab's page 1; the posts wait to be shown.
    QTRY_COMPARE_WITH_TIMEOUT(firstPages(kSearch), 2, kWait);
    for (const Json& p : paramsOf(m_fx, kSearch))
        QCOMPARE(p["kwy"], Json("城市"));
    QVERIFY(!posts->activated());
    QVERIFY(paramsOf(m_fx, kPosts).empty());
    s->results()->select(1);
    QTRY_VERIFY_WITH_TIMEOUT(!posts->list()->isLoading(), kWait);
    QCOMPARE(paramsOf(m_fx, kPosts).at(0)["word"], Json("城市"));

    // A changed word without emptying the field: the tabs keep theirs until it is searched.
    s->field()->setText(QStringLiteral("城市观察"));
    QCOMPARE(s->resultTab(0)->word(), QStringLiteral("城市"));
    s->searchInfo();
    QCOMPARE(s->resultTab(0)->word(), QStringLiteral("城市观察"));
    QCOMPARE(s->resultTab(1)->word(), QStringLiteral("城市观察"));
    QTRY_COMPARE_WITH_TIMEOUT(firstPages(kSearch), 4, kWait);
    int newWord = 0;
    for (const Json& p : paramsOf(m_fx, kSearch))
        newWord += p["kwy"] == "城市观察" && p["page"] == 1 ? 1 : 0;
    QCOMPARE(newWord, 2);
}

void TestLabelSearch::sameWordAgainSendsNothing() {
    HomeSearchPageState* s = showSearch();
    search(s, QStringLiteral("旅行"));
    QTRY_VERIFY_WITH_TIMEOUT(!s->resultTab(0)->list()->isLoading(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(firstPages(kSearch), 2, kWait);
    SearchChildPage* tab = s->resultTab(0);
    s->searchInfo();
    QTest::qWait(200);
    QCOMPARE(firstPages(kSearch), 2);
    QCOMPARE(s->resultTab(0), tab);
}

void TestLabelSearch::answersForAReplacedWordSayNothing() {
    // Both page searches are refused; the first word's answer comes when "b" is current.
    m_fx.server->faults().set(kSearch, Fault::refusal("无结果"));
    HomeSearchPageState* s = showSearch();
    search(s, QStringLiteral("a"));
    search(s, QStringLiteral("b"));
    // Searches for "a" (page and tab) and "b" (page and tab).
    QTRY_COMPARE_WITH_TIMEOUT(paramsOf(m_fx, kSearch).size(), size_t(4), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, kWait);
    QTest::qWait(200);
    // Only the answers about "b" speak: the page's own and its tab's.
    QCOMPARE(m_toasts, (QStringList{"无结果", "无结果"}));
    QCOMPARE(s->resultTab(0)->word(), QStringLiteral("b"));
    QCOMPARE(s->resultTab(0)->listWidget()->shown(), PagedListWidget::Shown::Error);
}

void TestLabelSearch::emptyingTheFieldBringsBackTheStart() {
    HomeSearchPageState* s = showSearch();
    search(s, QStringLiteral("旅行"));
    QVERIFY(s->isSearched());
    QVERIFY(s->clearIcon()->isVisible());
    s->field()->clear();
    QVERIFY(!s->isSearched());
    QVERIFY(!s->results());
    QCOMPARE(s->lastWord(), QString());
    QVERIFY(!s->clearIcon()->isVisible());
    QVERIFY(s->startBody()->isVisible());
    // The same word again runs the whole search with fresh tabs.
    QTRY_COMPARE_WITH_TIMEOUT(firstPages(kSearch), 2, kWait);
    search(s, QStringLiteral("旅行"));
    QVERIFY(s->results());
    QTRY_COMPARE_WITH_TIMEOUT(firstPages(kSearch), 4, kWait);
}

void TestLabelSearch::failedHotDataLeavesTheSearchUsable() {
    Fault f = Fault::of(Fault::Kind::BadGateway);
    f.times = 1;
    m_fx.server->faults().set(kOptions, f);
    HomeSearchPageState* s = showSearch();
    QVERIFY(s->hotTags().empty());
    QVERIFY(s->field()->isEnabled());
    QVERIFY(!s->startBody()->findChild<QWidget*>(QStringLiteral("hotTags")));
    QVERIFY(m_toasts.isEmpty());
    search(s, QStringLiteral("旅行"));
    QVERIFY(s->isSearched());
}

void TestLabelSearch::oneBarWithOneBackArrow() {
    // Opened over another page of the pane, as a tap opens it, the page's own search row is its
    // bar: the template's bar, with a second back arrow over the row, is not there.
    auto* split = new SplitView;
    m_fx.show(split);
    split->setMainPage(new QWidget);
    split->setSecondary(new QWidget);
    auto* page = new HomeSearchPage;
    split->push(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->state(), kWait);
    auto* s = static_cast<HomeSearchPageState*>(page->state());
    QTRY_VERIFY_WITH_TIMEOUT(s->field() && s->field()->isVisible(), kWait);
    QVERIFY(s->showNav());
    QTest::qWait(100);
    int bars = 0;
    for (PageHeader* header : page->findChildren<PageHeader*>())
        bars += header->isVisible() ? 1 : 0;
    QCOMPARE(bars, 0);
}

void TestLabelSearch::olderAnswerLeavesTheNewerBusyView() {
    // "a" is answered soon, "b" late: the answer for "a" closes nothing, the busy view stays
    // until "b" has its answer.
    m_routes.wrap(kSearch, [](const RouteTable::Request& r, const RouteTable::Handler& demo) {
        const bool late = r.params.value("kwy", Json()) == Json("b");
        std::this_thread::sleep_for(std::chrono::milliseconds(late ? 4000 : 100));
        return demo(r);
    });
    HomeSearchPageState* s = showSearch();
    ShellTest::ApiReplies replies;
    search(s, QStringLiteral("a"));
    search(s, QStringLiteral("b"));
    QVERIFY(OverlayLayer::instance().loadingCount() > 0);
    // The page's search and the article tab's page 1 for "a".
    QTRY_VERIFY_WITH_TIMEOUT(replies.handedOver(2), kWait);
    QVERIFY(OverlayLayer::instance().loadingCount() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);
    QCOMPARE(s->lastWord(), QStringLiteral("b"));
}

void TestLabelSearch::searchAnswerLeavesADialogOpenedMeanwhile() {
    // The answers come late enough for a dialog to open over the busy views: the page's and
    // the articles tab's answers each close their own busy view, and the dialog stays.
    m_routes.wrap(kSearch, [](const RouteTable::Request& r, const RouteTable::Handler& demo) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return demo(r);
    });
    HomeSearchPageState* s = showSearch();
    ShellTest::ApiReplies replies;
    search(s, QStringLiteral("旅行"));
    QVERIFY(OverlayLayer::instance().loadingCount() > 0);
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); });
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(replies.handedOver(2), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(OverlayLayer::instance().loadingCount(), 0, kWait);
    // The page's search and the articles tab's page 1, each answered once.
    QCOMPARE(paramsOf(m_fx, kSearch).size(), size_t(2));
    QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
    QCOMPARE(OverlayLayer::instance().topDialog(), dialog);
    QVERIFY(dialog->isVisible());
    Utils::closeAllOverlays();
}

void TestLabelSearch::resultTabIsBlankWhileLoadingAndPostsStandApart() {
    // The posts are answered late: until then their tab shows nothing, not the loading view.
    m_routes.wrap(kPosts, [](const RouteTable::Request& r, const RouteTable::Handler& demo) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return demo(r);
    });
    HomeSearchPageState* s = showSearch();
    search(s, QStringLiteral("城市"));
    s->results()->select(1);
    SearchChildPage* posts = s->resultTab(1);
    QTRY_VERIFY_WITH_TIMEOUT(posts->activated() && posts->isVisible(), kWait);
    QCOMPARE(posts->listWidget()->shown(), PagedListWidget::Shown::Loading);
    QVERIFY(!posts->listWidget()->current()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(posts->listWidget()->shown(), PagedListWidget::Shown::Rows, kWait);
    QVERIFY(posts->listWidget()->current()->isVisible());
    // Each post card has its 10 units below it.
    RefreshListView* view = posts->listWidget()->listView();
    QVERIFY(view->model()->rowCount() >= 2);
    // The row's height against the card alone, at the width the row was measured at (the list
    // measures its cards as if its scroll bar were there, whether it shows or not).
    JsonListModel* model = posts->list()->model();
    for (int row : {0, 1}) {
        const int height = view->visualRect(view->model()->index(row, 0)).height();
        int measuredAt = -1;
        for (int w = view->viewport()->width(); w > view->viewport()->width() - 40; --w)
            if (model->cachedHeight(row, w) == height)
                measuredAt = w;
        QVERIFY(measuredAt > 0);
        const Json item = *model->item(row);
        QCOMPARE(height - qCeil(PostCard::layout(item, measuredAt, {}).height),
                 DesktopExtension::wi(10));
    }
}

QTEST_MAIN(TestLabelSearch)
#include "test_label_search.moc"
