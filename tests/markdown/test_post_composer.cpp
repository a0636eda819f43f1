// The post composer and its topic picker: the publish checks in order, what is sent, the
// members-only choice, the help sample, the preview dialog, and the picker's categories, pages,
// errors and picks, against the stand-in over real TLS.
#include "community/community_class_select_page.h"
#include "community/community_post_page.h"
#include "core/demo_content.h"
#include "lists/easy_pull_refresh.h"
#include "lists/json_list_model.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "markdown/markdown_sample.h"
#include "markdown/preview_html_view.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "publish_test_support.h"
#include "store/util_eventbus.h"
#include "util/json_value_text.h"
#include "widgets/pill_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

using PublishTest::Fixture;
using ShellTest::q;
using ShellTest::tap;

// Exercises the real composer and picker pages inside a SplitView, comparing what their widgets
// show with the requests and routes the shared Fixture has recorded. Each test starts from a reset
// fixture and a new split view with a plain label at the bottom, so a page count of 2 means one
// page is open above it. A picked topic reaches the composer as a "selectag" event on the event
// bus, so most tests fire that event themselves and wait for the topic to arrive. Only the last
// test puts a real picker above a real composer. Replies come later, so tests wait for a visible
// result or a logged request before checking the rest.
class TestPostComposer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void publishChecksRunInOrder();
    void publishSendsTheFormAndClosesAfterTheDialog();
    void refusedPublishKeepsTheForm();
    void membersOnlyChoice_data();
    void membersOnlyChoice();
    void topicWithoutIdAndTheTopicRow();
    void helpSampleAsksBeforeReplacingABody();
    void previewDrawsEveryRule();
    void pickerCategoriesAndPages();
    void pickerErrorsAndRetry();
    void pickerRetryOfTheLastPagePagesOn();
    void doubleTapOrBackLeavesTheComposerOpen();

private:
    CommunityPostPageState* openComposer();
    // The topic id is passed as text, and "0" is what the composer's own route carries when it has
    // no topic with an id.
    CommunityClassSelectPageState* openPicker(const QString& topicId);
    void fillBody(CommunityPostPageState* s, const QString& text);
    static void click(QWidget* w) { tap(w); }
    static void clickRow(PagedListWidget* area, int row);
    // Stands for a pick without opening the picker. The payload is the bare topic object, and
    // callers wait for its effect before they depend on it.
    static void selectag(const Json& topic) {
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("selectag"), topic));
    }

    Fixture m_fx;
    // Built anew by init() for each test and handed to the fixture to show; the tests only push
    // and pop pages on it.
    SplitView* m_split = nullptr;
    // The page that must be on top again once the composer has closed. QPointer turns null if the
    // label is deleted, so a comparison never uses a dangling address.
    QPointer<QLabel> m_bottom;
};

// A failed check here makes Qt Test skip the test functions, so none of them runs without the
// server.
void TestPostComposer::initTestCase() {
    QVERIFY(m_fx.start(1));
}

// The tests compare exact request and route counts, such as one create_post, so nothing recorded
// by an earlier test or data row may remain.
void TestPostComposer::init() {
    m_fx.resetAll();
    m_split = new SplitView;
    m_bottom = new QLabel(QStringLiteral("tab"));
    m_split->setSecondary(m_bottom);
    m_fx.show(m_split);
}

void TestPostComposer::cleanupTestCase() {
    FilePicker::setPicker({});
    m_fx.stop();
}

CommunityPostPageState* TestPostComposer::openComposer() {
    auto* page = new CommunityPostPage;
    m_split->push(page);
    // QTRY_VERIFY leaves its function with a bare return on failure, which would not compile in a
    // function that returns a pointer. The lambda takes that return, so a timeout is recorded as a
    // failure but the helper itself still runs on.
    [&] { QTRY_VERIFY(page->state()); }();
    return static_cast<CommunityPostPageState*>(page->state());
}

CommunityClassSelectPageState* TestPostComposer::openPicker(const QString& topicId) {
    auto* page = new CommunityClassSelectPage(topicId);
    m_split->push(page);
    [&] { QTRY_VERIFY(page->state()); }();
    return static_cast<CommunityClassSelectPageState*>(page->state());
}

// Inserts at the cursor, as typing would, so text already in the field stays. Use setPlainText on
// the controller to replace the whole body.
void TestPostComposer::fillBody(CommunityPostPageState* s, const QString& text) {
    QPlainTextEdit* field = s->toolView()->field();
    field->setFocus();
    field->insertPlainText(text);
}

// visualRect gives viewport coordinates, so the click must go to the viewport and not to the list
// view itself. The row has to be laid out and on screen already, since nothing scrolls to it; the
// click lands 20 pixels in from its top left corner.
void TestPostComposer::clickRow(PagedListWidget* area, int row) {
    RefreshListView* view = area->listView();
    const QRect rect = view->visualRect(area->list()->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(20, 20));
}

// Supplies one missing part at a time, so each tap on publish must stop at the next check: topic,
// then title, then body.
void TestPostComposer::publishChecksRunInOrder() {
    CommunityPostPageState* s = openComposer();
    QCOMPARE(s->title(), Utils::txt(QStringLiteral("fbtwbjq")));
    auto* publish = s->findChild<QAbstractButton*>(QStringLiteral("publishButton"));
    QCOMPARE(publish->text(), Utils::txt(QStringLiteral("fbtw")));
    tap(publish);
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("xzht")));
    selectag({{"id", 101}, {"name", "每日观影打卡"}});
    // The tap has to wait for the topic, or it would stop at the topic check again.
    QTRY_COMPARE(s->topic().value("id", 0), 101);
    tap(publish);
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("qsrwzbt")));
    // Blanks pass: nothing is trimmed.
    auto* title = s->findChild<QLineEdit*>(QStringLiteral("titleField"));
    QTest::keyClicks(title, QStringLiteral(" "));
    tap(publish);
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("qsrnr")));
    // Covers all three taps above: a failed check must stop the publish before anything is sent.
    QCOMPARE(m_fx.requests("/api/community/create_post").size(), size_t(0));
    // The title takes 50 characters at most.
    title->setText(QString(60, QLatin1Char('t')));
    QCOMPARE(s->postTitle(), QString(50, QLatin1Char('t')));
}

void TestPostComposer::publishSendsTheFormAndClosesAfterTheDialog() {
    m_fx.logIn("lin_xiaoyu");
    CommunityPostPageState* s = openComposer();
    // Watches the page's lifetime. Once the page has closed, s must not be used, while this
    // pointer simply reads as null.
    QPointer<QWidget> page = s->widget();
    selectag({{"id", 101}, {"name", "每日观影打卡"}});
    QTRY_COMPARE(s->findChild<QLabel*>(QStringLiteral("topicName"))->text(),
                 QStringLiteral("#每日观影打卡"));
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("标题"));
    fillBody(s, QStringLiteral("hello"));
    // Positions 3 to 5 of "hello" select "lo". The heading button puts "# " in front of the
    // selection, which gives "hel" + "# " + "lo", and the same text must arrive as the content
    // parameter below.
    Fixture::select(s->toolView()->field(), 3, 5);
    tap(Fixture::button(s->toolView(), MarkdownType::title1));
    QCOMPARE(s->content(), QStringLiteral("hel# lo"));
    tap(s->findChild<QAbstractButton*>(QStringLiteral("publishButton")));
    // Checked without waiting: the busy overlay has to be up as soon as the tap returns.
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(OverlayLayer::instance().topDialog(), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    const auto sent = m_fx.requests("/api/community/create_post");
    QCOMPARE(sent.size(), size_t(1));
    const Json& p = sent[0]["params"];
    // The id was the number 101 in the topic but travels as text, whereas is_subscribe travels as
    // a number.
    QCOMPARE(p["topic_id"], Json("101"));
    QCOMPARE(p["title"], Json("标题"));
    QCOMPARE(p["content"], Json("hel# lo"));
    QCOMPARE(p["is_subscribe"], Json(0));
    // JSON equality treats 0 and 0.0 as the same, so the integer type needs its own check.
    QVERIFY(p["is_subscribe"].is_number_integer());
    // Only the confirm closes the page.
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    // With no cancel pill, confirm is the choice the dialog offers; the page must still exist
    // until it is taken.
    QVERIFY(!dialog->cancelPill());
    QVERIFY(page);
    dialog->confirm();
    QTRY_VERIFY(!page);
    QCOMPARE(m_split->topPage(), m_bottom.data());
}

void TestPostComposer::refusedPublishKeepsTheForm() {
    m_fx.logIn("lin_xiaoyu");
    m_fx.server->faults().set("/api/community/create_post", Fault::refusal("你已被禁言"));
    CommunityPostPageState* s = openComposer();
    selectag({{"id", 101}, {"name", "每日观影打卡"}});
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("t"));
    fillBody(s, QStringLiteral("body"));
    // Without this wait the tap could end at the topic check, and the refusal would never be asked
    // for.
    QTRY_VERIFY(!s->topic().empty());
    tap(s->findChild<QAbstractButton*>(QStringLiteral("publishButton")));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::toastText(), QStringLiteral("你已被禁言"), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QVERIFY(!OverlayLayer::instance().topDialog());
    QCOMPARE(s->content(), QStringLiteral("body"));
    QCOMPARE(s->postTitle(), QStringLiteral("t"));
    // The bottom label and the composer: the refusal closed nothing.
    QCOMPARE(m_split->pageCount(), 2);
}

void TestPostComposer::membersOnlyChoice_data() {
    // The creator column tells the test which branch to expect; the account behind the user name
    // has to match it.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("creator");
    QTest::newRow("not a verified creator") << "lin_xiaoyu" << false;
    QTest::newRow("verified creator") << "chen_mo" << true;
}

// The same two taps, paid and then free, run for both accounts. Without creator status each tap
// leads to another page and the choice stays free; a creator switches the choice in place.
void TestPostComposer::membersOnlyChoice() {
    QFETCH(QString, user);
    QFETCH(bool, creator);
    m_fx.logIn(user.toStdString());
    CommunityPostPageState* s = openComposer();
    auto* free = s->findChild<CheckMark*>(QStringLiteral("freeChoiceMark"));
    auto* paid = s->findChild<CheckMark*>(QStringLiteral("paidChoiceMark"));
    QVERIFY(free->isChecked() && !paid->isChecked());
    tap(s->findChild<QWidget*>(QStringLiteral("paidChoice")));
    tap(s->findChild<QWidget*>(QStringLiteral("freeChoice")));
    if (!creator) {
        // Two entries for two taps: even the free choice, which is already marked, leads there for
        // this account.
        QCOMPARE(m_fx.routes, QStringList({"/minebloggerpage", "/minebloggerpage"}));
        QCOMPARE(s->isSubscribe(), 0);
        return;
    }
    QVERIFY(m_fx.routes.isEmpty());
    // Paid and then free ends at 0, so the later tap wins. The next tap selects paid again, for
    // the value that is sent.
    QCOMPARE(s->isSubscribe(), 0);
    tap(s->findChild<QWidget*>(QStringLiteral("paidChoice")));
    QCOMPARE(s->isSubscribe(), 1);
    QVERIFY(paid->isChecked() && !free->isChecked());
    selectag({{"id", 101}, {"name", "每日观影打卡"}});
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("t"));
    fillBody(s, QStringLiteral("b"));
    QTRY_VERIFY(!s->topic().empty());
    // Calls the sending step directly instead of tapping the button. The topic, title and body are
    // filled in first so that the form is complete.
    s->_postTopicData();
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/community/create_post").size(), size_t(1), 10000);
    QCOMPARE(m_fx.requests("/api/community/create_post")[0]["params"]["is_subscribe"], Json(1));
}

// The topic row carries the current topic's id in its route. The three taps fall before any pick,
// after topic 502 and after a topic without an id, which gives 0, 502 and 0 again. The last one
// shows that the old 502 does not linger.
void TestPostComposer::topicWithoutIdAndTheTopicRow() {
    m_fx.logIn("lin_xiaoyu");
    CommunityPostPageState* s = openComposer();
    auto* name = s->findChild<QLabel*>(QStringLiteral("topicName"));
    QCOMPARE(name->text(), QStringLiteral("#") + Utils::txt(QStringLiteral("xzht")));
    tap(s->findChild<QWidget*>(QStringLiteral("topicRow")));
    selectag({{"id", 502}, {"name", "食堂日常"}});
    QTRY_COMPARE(name->text(), QStringLiteral("#食堂日常"));
    tap(s->findChild<QWidget*>(QStringLiteral("topicRow")));
    // Every pick replaces the topic; one without an id is sent as "0".
    selectag({{"name", "无编号"}});
    QTRY_COMPARE(name->text(), QStringLiteral("#无编号"));
    tap(s->findChild<QWidget*>(QStringLiteral("topicRow")));
    QCOMPARE(m_fx.routes,
             QStringList({"/communityclassselectpage/0", "/communityclassselectpage/502",
                          "/communityclassselectpage/0"}));
    s->findChild<QLineEdit*>(QStringLiteral("titleField"))->insert(QStringLiteral("t"));
    fillBody(s, QStringLiteral("b"));
    s->_postTopicData();
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/community/create_post").size(), size_t(1), 10000);
    QCOMPARE(m_fx.requests("/api/community/create_post")[0]["params"]["topic_id"], Json("0"));
}

void TestPostComposer::helpSampleAsksBeforeReplacingABody() {
    CommunityPostPageState* s = openComposer();
    const QString sample = MarkdownSample::text(AppGlobal::imgBase);
    // The line count, the ending and the opening lines pin the sample's shape, so an edit to the
    // sample text that changes any of them has to be matched here.
    QCOMPARE(sample.count(u'\n'), 64);
    QVERIFY(sample.endsWith(QStringLiteral(" /]\n\n")));
    QVERIFY(sample.startsWith(QStringLiteral("# I'm h1\n## I'm h2\n")));
    // An empty body takes the sample at once.
    tap(s->findChild<QWidget*>(QStringLiteral("sampleLink")));
    QVERIFY(!OverlayLayer::instance().topDialog());
    QCOMPARE(s->content(), sample);
    // A written body is replaced only after the writer confirms.
    s->controller()->setPlainText(QStringLiteral("mine"));
    QCOMPARE(s->content(), QStringLiteral("mine"));
    tap(s->findChild<QWidget*>(QStringLiteral("sampleLink")));
    DialogOverlay* ask = OverlayLayer::instance().topDialog();
    QVERIFY(ask && ask->cancelPill());
    // Cancel must leave the body exactly as written; the same link is then tapped again to take
    // the other way out.
    ask->cancel();
    QCOMPARE(s->content(), QStringLiteral("mine"));
    tap(s->findChild<QWidget*>(QStringLiteral("sampleLink")));
    QTRY_VERIFY((ask = OverlayLayer::instance().topDialog()));
    ask->confirm();
    // Equality with the whole sample shows that it replaces "mine" and is not added before or
    // after it.
    QCOMPARE(s->content(), sample);
}

// An empty body is stopped with the same message as in publishing and sends no request. The rules
// line then goes to the server, and the HTML that comes back is checked as text, as placed objects
// and through taps.
void TestPostComposer::previewDrawsEveryRule() {
    CommunityPostPageState* s = openComposer();
    auto* preview = s->findChild<QAbstractButton*>(QStringLiteral("previewButton"));
    tap(preview);
    QCOMPARE(Fixture::toastText(), Utils::txt(QStringLiteral("qsrnr")));
    QCOMPARE(m_fx.requests("/api/usercontents/preview").size(), size_t(0));

    fillBody(s, QString::fromLatin1(PublishRoutes::kPreviewRulesLine));
    tap(preview);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::topDialogName(), QStringLiteral("previewDialog"), 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    const Json sent = m_fx.requests("/api/usercontents/preview")[0]["params"];
    // Tags and title are part of the request even though the composer has neither to give here;
    // they go as empty strings.
    QCOMPARE(sent["tags"], Json(""));
    QCOMPARE(sent["title"], Json(""));
    QCOMPARE(sent["body"], Json(PublishRoutes::kPreviewRulesLine));
    AlertOverlay* dialog = Fixture::topDialog();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             Utils::txt(QStringLiteral("twyl")));
    auto* html = dialog->findChild<PreviewHtmlView*>();
    QVERIFY(html);
    const QString text = html->document()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("abc")), qPrintable(text));
    // An upper-case break tag is not removed before parsing: it stays a line break.
    QVERIFY(!text.contains(QStringLiteral("uppercase")));
    const auto& objects = html->body().objects;
    // Each comparison adds 0 or 1, so the sums count the objects of that kind.
    int images = 0, videos = 0;
    QStringList chips;
    for (const HtmlBodyObject& o : objects) {
        images += o.kind == HtmlBodyObject::Kind::Image;
        videos += o.kind == HtmlBodyObject::Kind::Video;
        if (o.kind == HtmlBodyObject::Kind::Chip)
            chips << o.text;
    }
    QCOMPARE(images, 2);
    QCOMPARE(videos, 1);
    QCOMPARE(chips, QStringList({"#", "#城市漫步"}));
    // Taps: a picture without a class and the video do nothing; a chip and a picture with a
    // class open their advert item's page.
    QTRY_VERIFY(html->objectRect(0).isValid());
    // Each object is tapped at its centre, so this needs the valid rectangles awaited above;
    // before layout there would be no real point to tap.
    for (int i = 0; i < int(objects.size()); ++i)
        html->tapAt(html->objectRect(i).center());
    // The two chips and one of the two pictures give the three routes; the other picture and the
    // video add none.
    QCOMPARE(m_fx.routes.size(), 3);
    for (const QString& route : m_fx.routes)
        QVERIFY2(route.contains(QStringLiteral("homelabelpage")), qPrintable(route));
    QVERIFY(m_fx.opened.isEmpty());
    // A tap outside closes it; the editor is as it was.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(!Fixture::topDialog());
    QCOMPARE(s->content(), QString::fromLatin1(PublishRoutes::kPreviewRulesLine));
}

void TestPostComposer::pickerCategoriesAndPages() {
    CommunityClassSelectPageState* s = openPicker(QStringLiteral("502"));
    QTRY_VERIFY_WITH_TIMEOUT(!s->isLoading(), 10000);
    QCOMPARE(s->title(), Utils::txt(QStringLiteral("xzhtqz")));
    QCOMPARE(int(s->categories().size()), 5);
    QCOMPARE(s->selectedIndex(), 0);
    QVERIFY(s->findChild<QWidget*>(QStringLiteral("category0"))->property("selected").toBool());
    PagedList* first = s->topics();
    // Waiting for rows makes sure the first category's request is already in the log before it is
    // counted.
    QTRY_VERIFY(first->model()->size() > 0);
    // Tapping the selected category asks for nothing.
    const size_t asked = m_fx.requests("/api/community/list_topic").size();
    tap(s->findChild<QWidget*>(QStringLiteral("category0")));
    QCOMPARE(m_fx.requests("/api/community/list_topic").size(), asked);

    tap(s->findChild<QWidget*>(QStringLiteral("category4")));
    QCOMPARE(s->selectedIndex(), 4);
    // Read straight after the tap, before any reply can be handled, so this is the state in which
    // the switch begins.
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    // While the new category's topics are on their way its area says there are none yet, under
    // the busy overlay: no loading placeholder of its own.
    auto* waiting = s->findChild<QWidget*>(QStringLiteral("pickerSwitchEmpty"));
    QVERIFY(waiting && waiting->isVisible());
    QVERIFY(!s->topicArea()->isVisible());
    // Fetched again after the switch, because the pointer taken earlier belongs to the first
    // category.
    PagedList* list = s->topics();
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->size(), 15, 10000);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QVERIFY(s->topicArea()->isVisible());
    QVERIFY(!waiting->isVisible());
    // Looks only at the newest request, so it is meaningful right after a load has reported back
    // and before another one starts.
    const auto ask = [&](int page) {
        const auto all = m_fx.requests("/api/community/list_topic");
        const Json& p = all.back()["params"];
        return p["cate_id"] == Json(PublishRoutes::kCate) && p["page"] == Json(page);
    };
    // The list on screen may already ask for its next page by itself when it is not filled.
    const auto all = m_fx.requests("/api/community/list_topic");
    QVERIFY(std::any_of(all.begin(), all.end(), [](const Json& e) {
        return e["params"]["cate_id"] == Json(PublishRoutes::kCate) &&
               e["params"]["page"] == Json(1);
    }));
    bool noMore = false;
    bool done = false;
    // The callback's flag says whether the list has reached its end. Page 2 takes the list from 15
    // to 30 topics and must not report the end yet.
    list->loadMore([&](bool end) { noMore = end, done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(ask(2) && !noMore);
    QCOMPARE(list->model()->size(), 30);
    // The flag has to be lowered before each call; left at true, the next wait would pass at once
    // and the checks would see the old state.
    done = false;
    list->loadMore([&](bool end) { noMore = end, done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // The 32 topics come as 15, 15 and 2. Page 4 then adds nothing, and that is where the end is
    // expected.
    QCOMPARE(list->model()->size(), 32);
    done = false;
    list->loadMore([&](bool end) { noMore = end, done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(ask(4) && noMore);
    QCOMPARE(list->model()->size(), 32);
    done = false;
    list->refresh([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(ask(1));
    // Falling from 32 back to 15 shows that a refresh starts over with page 1 and does not append
    // it to the rows already there.
    QCOMPARE(list->model()->size(), 15);
}

// Goes through two failures in a row, first the categories and then the topics, and retries each
// by a tap on the error view.
void TestPostComposer::pickerErrorsAndRetry() {
    m_fx.server->faults().set("/api/community/list_cate", Fault::refusal("维护中"));
    CommunityClassSelectPageState* s = openPicker(QStringLiteral("0"));
    QTRY_VERIFY_WITH_TIMEOUT(s->isNetError(), 10000);
    QVERIFY(s->findChild<QWidget*>(QStringLiteral("pickerError"))->isVisible());
    // Lifts the refusal so that the first retry gets past the categories and runs into the topics
    // fault set next.
    m_fx.server->faults().clearAll();
    // A failing page of topics turns the whole page into the error view.
    Fault topics = Fault::of(Fault::Kind::BadGateway);
    // One failure only: the following request for the same page is answered normally.
    topics.times = 1;
    m_fx.server->faults().set("/api/community/list_topic", topics);
    QTest::mouseClick(s->findChild<QWidget*>(QStringLiteral("pickerError")), Qt::LeftButton);
    // The error flag may still be set from the first failure, so the request itself is awaited
    // first; otherwise the next check could pass before the topics had been asked for at all.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/community/list_topic").size(), size_t(1), 10000);
    QTRY_VERIFY(s->isNetError());
    QVERIFY(s->findChild<QWidget*>(QStringLiteral("pickerError"))->isVisible());
    // Its tap loads the categories again, then the page that failed.
    const size_t before = m_fx.requests("/api/community/list_cate").size();
    QTest::mouseClick(s->findChild<QWidget*>(QStringLiteral("pickerError")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.requests("/api/community/list_cate").size(), before + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(s->topics()->model()->size() > 0, 10000);
    QVERIFY(!s->isNetError());
    // Index 1 is the second topics request. It asks for page 1 again, so the failed page was not
    // counted as loaded.
    QCOMPARE(m_fx.requests("/api/community/list_topic")[1]["params"]["page"], Json(1));
}

// The last page of a category's topics fails: the page's error view stands, and its retry
// brings that page and leaves the footer ready, so the list pages on to its end mark.
void TestPostComposer::pickerRetryOfTheLastPagePagesOn() {
    CommunityClassSelectPageState* s = openPicker(QStringLiteral("0"));
    QTRY_VERIFY_WITH_TIMEOUT(!s->isLoading(), 10000);
    tap(s->findChild<QWidget*>(QStringLiteral("category4")));
    QTRY_COMPARE_WITH_TIMEOUT(s->topics()->model()->size(), 15, 10000);
    Fault fail = Fault::of(Fault::Kind::BadGateway);
    // Only page 3 fails, the one holding the last 2 of the 32 topics, so pages 1 and 2 load as
    // usual.
    fail.page = 3;
    fail.times = 1;
    m_fx.server->faults().set("/api/community/list_topic", fail);
    PagedListWidget* area = s->topicArea();
    QScrollBar* bar = area->listView()->verticalScrollBar();
    // The comma expression runs on every try, so the list is scrolled to its bottom again and
    // again. One scroll would not do, because the maximum grows with each page that arrives.
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), s->isNetError()), 10000);
    // Pages 1 and 2 keep their rows while the error view is shown.
    QCOMPARE(s->topics()->model()->size(), 30);
    QTest::mouseClick(s->findChild<QWidget*>(QStringLiteral("pickerError")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(s->topics()->model()->size(), 32, 10000);
    PullRefreshBase* pull = area->container()->container();
    QVERIFY(pull->footerState() != PullState::Failed);
    // Scrolling has to go on after the retry, since reaching the bottom is what asks for page 4
    // and brings the end mark.
    QTRY_VERIFY_WITH_TIMEOUT(
        (bar->setValue(bar->maximum()), pull->footerState() == PullState::NoMore), 10000);
    QCOMPARE(pull->footer()->text(), QStringLiteral("-----我是有底线的-----"));
    // Filtered by category, because the first category's requests are in the same log.
    std::vector<Json> pages;
    for (const Json& e : m_fx.requests("/api/community/list_topic"))
        if (e["params"]["cate_id"] == Json(PublishRoutes::kCate))
            pages.push_back(e["params"]["page"]);
    // Page 3 appears twice, once failed and once retried. Page 4 follows it, so the retry neither
    // skips a page nor starts over.
    QCOMPARE(pages, (std::vector<Json>{1, 2, 3, 3, 4}));
}

// After a pick the picker is on its way out, and a second tap or a back press arrives in that gap.
// Either one may close the picker only once and must not take the composer beneath it along.
void TestPostComposer::doubleTapOrBackLeavesTheComposerOpen() {
    for (const bool back : {false, true}) {
        CommunityPostPageState* composer = openComposer();
        QPointer<QWidget> composerPage = composer->widget();
        composer->findChild<QLineEdit*>(QStringLiteral("titleField"))
            ->insert(QStringLiteral("草稿"));
        CommunityClassSelectPageState* s = openPicker(QStringLiteral("0"));
        QPointer<QWidget> pickerPage = s->widget();
        // The area is tested before the model because it may not exist until the categories have
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(s->topicArea() && s->topics()->model()->size() > 0, 10000);
        QTRY_VERIFY(s->topicArea()->isVisible());
        clickRow(s->topicArea(), 0);
        // Confirms that the first tap has counted before the second input follows.
        QVERIFY(s->picked());
        if (back)
            m_split->back();
        else
            clickRow(s->topicArea(), 1);
        QTRY_VERIFY(!pickerPage);
        // Gives a late second close time to happen; without the pause the checks below could pass
        // just before the composer vanished.
        QTest::qWait(200);
        QVERIFY2(composerPage, back ? "back" : "double tap");
        QCOMPARE(m_split->topPage(), composerPage.data());
        QCOMPARE(composer->postTitle(), QStringLiteral("草稿"));
        // The first pick reached the composer, unchanged.
        QTRY_VERIFY(!composer->topic().empty());
        // Row 0 was tapped first, so its id must be the one that arrived; in the double tap round,
        // the id of row 1 would mean that the second tap had replaced it.
        QCOMPARE(Utils::jsonText(composer->topic(), "id"),
                 Utils::jsonText(m_fx.server->content()->topics[0], "id"));
        // init() does not run between the two rounds, so the composer is removed here and the next
        // round starts from the bottom label alone.
        m_split->pop();
        QTRY_VERIFY(!composerPage);
    }
}

// QTEST_MAIN sets up the application object that widgets need. The moc file is included below
// because a Q_OBJECT class declared in a .cpp file needs its generated code compiled into that
// same file.
QTEST_MAIN(TestPostComposer)
#include "test_post_composer.moc"
