/*
 * Checks news cards, post cards, joining a club from a post and the reading of server numbers,
 * mostly by comparing the layout computed for a JSON item with expected lines, tiles and
 * rectangles. Clicks are aimed at points taken from that same layout, and their effect is read
 * from the routes, addresses and toasts in the hook doubles. The join tests replace the global
 * ClubJoin::joinCall(), so replies come from the test. Before each row init() restores the real
 * call, empties the doubles, sets their clock and deletes leftover sheets.
 */
#include "hook_doubles.h"

#include "cards/card_fields.h"
#include "cards/club_join.h"
#include "cards/subscript_sheet.h"
#include "cards/utils_cards.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

// Lets serverNumbers_data() use Json as a column type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Builds an article whose hot flag and link sit in the "fields" list as name and value pairs, the
// form NewsCard::fields() reads.
Json article(const QString& title, Json categories, qint64 view, const QString& hot = "0",
             const QString& redirect = {}) {
    Json fields = Json::array({{{"name", "banner"}, {"str_value", "https://img.example/a.jpg"}},
                               {{"name", "hotSearch"}, {"str_value", hot.toStdString()}}});
    // Tests for null, not for empty: the default argument and a plain QString() leave the entry
    // out, while an empty literal would add one with an empty value.
    if (!redirect.isNull())
        fields.push_back({{"name", "redirect"}, {"str_value", redirect.toStdString()}});
    return {{"title", title.toStdString()},
            {"category", std::move(categories)},
            {"fields", fields},
            {"author", {{"screenName", "小林"}}},
            {"created", "2024-03-05 10:20:30"},
            {"view", view},
            {"type", "post"},
            {"cid", 42}};
}

// Builds a post by user 900, who is not the signed-in user 7, so a join is possible by default.
// The club prices stand under "clubs" and not under "user", where the price sheet reads them.
Json post(qint64 id, int media, qint64 clubId = 3, qint64 isFans = 0, qint64 aff = 900) {
    Json medias = Json::array();
    // The first medium has type 2 and the rest type 1, so three media give 2, 1, 1. mediaGrid()
    // expects the first to be treated as a video.
    for (int i = 0; i < media; ++i)
        medias.push_back({{"type", i == 0 ? 2 : 1},
                          {"cover", "https://img.example/c.jpg"},
                          {"media_url", "https://img.example/m" + std::to_string(i) + ".jpg"}});
    return {
        {"id", id},
        {"title", "周末去看海"},
        {"content_word", "海边的风很大，拍了几张照片。"},
        {"medias", medias},
        {"user",
         {{"nickname", "阿青"},
          {"auth_status", 1},
          {"vip_bg", ""},
          {"post_club_id", clubId},
          {"aff", aff}}},
        {"created_at", "2024-03-05 10:20:30"},
        {"is_best", 1},
        {"comment_num", 12},
        {"view_num", 12345},
        {"like_num", 3},
        {"topic", {{"name", "旅行"}, {"id", 8}}},
        {"is_fans", isFans},
        {"clubs", {{"post_club_month", 30}, {"post_club_quarter", 80}, {"post_club_year", 200}}}};
}

// Two copies overflow three title lines at a width of 500, and four copies overflow two excerpt
// lines at 600. The elision tests depend on both, so shortening the text can break them.
const QString kLong = QStringLiteral(
    "一篇标题很长的文章，讲述了城市里的一条老街从清晨到深夜的变化，还有街边小店的故事和人们的生活");

} // namespace

class TestFrameCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void metaLine_data();
    void metaLine();
    void fieldsLaterEntryWins();
    void titleElision_data();
    void titleElision();
    void articleTap_data();
    void articleTap();
    void mediaGrid_data();
    void mediaGrid();
    void excerptEqualToTitleIsDropped();
    void clubButtonStates_data();
    void clubButtonStates();
    void clubTapOnOwnPostOrMemberShowsNoSheet();
    void joinWritesIntoTheHeldItemAfterLoadMore();
    void failedJoinLeavesTheItem();
    void sheetPanelClosesOnADownwardDrag();
    void reviewTap_data();
    void reviewTap();
    void sizeHintsAreCachedUntilTheItemChanges();
    void columnCardsShareARow();
    void serverNumbers_data();
    void serverNumbers();

private:
    HookDoubles m_hooks;
    std::unique_ptr<QWidget> m_host;
    // The join call in place before any test replaced it, kept so that init() can put it back.
    ClubJoin::JoinCall m_realJoin;
};

void TestFrameCards::initTestCase() {
    QVERIFY(Utils::loadJSON());
    // Has to be read before the first test runs, as later the global may hold a test's lambda.
    m_realJoin = ClubJoin::joinCall();
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 700);
    m_host->show();
    UserModel user;
    // The sheet and join tests use these values: aff 7 marks a post as one's own, and 100 coins
    // less a month at 30 leave 70.
    user.aff = 7;
    user.money = 100;
    BaseStore::instance().setUser(user);
}

void TestFrameCards::init() {
    m_hooks = HookDoubles();
    m_hooks.install();
    // Noon on the day the sample posts were created, so nothing that reads this clock depends on
    // the day of the run.
    m_hooks.clock = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
    // joinCall() returns a reference that tests overwrite with lambdas capturing their locals.
    // Left in place, such a lambda would refer to variables that no longer exist.
    ClubJoin::joinCall() = m_realJoin;
    // The tests count the sheets under the host, so one left by an earlier row would falsify the
    // count.
    for (auto* sheet : m_host->findChildren<SubscriptSheet*>())
        delete sheet;
}

void TestFrameCards::metaLine_data() {
    QTest::addColumn<QString>("created");
    QTest::addColumn<int>("categories");
    QTest::addColumn<qint64>("view");
    QTest::addColumn<QString>("expected");
    // From ten thousand on, views are shown in units of 万 with one decimal: 12345 becomes 1.2万.
    QTest::newRow("two categories") << "2024-03-05 10:20:30" << 2 << qint64(12345)
                                    << "小林・2024年03月05日・科技・电影・1.2万浏览";
    // Without categories their part disappears together with its separator.
    QTest::newRow("no category part")
        << "2024-03-05 10:20:30" << 0 << qint64(7) << "小林・2024年03月05日・7浏览";
    // An unreadable date behaves differently from missing categories: its part is empty but the
    // separator stays, which leaves two in a row.
    QTest::newRow("unreadable date") << "yesterday" << 1 << qint64(0) << "小林・・科技・0浏览";
}

void TestFrameCards::metaLine() {
    QFETCH(QString, created);
    QFETCH(int, categories);
    QFETCH(qint64, view);
    QFETCH(QString, expected);
    Json cats = Json::array();
    const char* names[] = {"科技", "电影"};
    for (int i = 0; i < categories; ++i)
        cats.push_back({{"name", names[i]}});
    Json item = article("标题", cats, view);
    item["created"] = created.toStdString();
    QCOMPARE(NewsCard::metaLine(item), expected);
    // The card draws the text held in its layout, so that text has to agree with metaLine() too.
    QCOMPARE(NewsCard::layout(item, 800, {}).metaText, expected);
}

// The item starts with hotSearch "0" and gets a second entry with the number 1. The later entry
// wins, and its number is read as the text "1".
void TestFrameCards::fieldsLaterEntryWins() {
    Json item = article("标题", Json::array(), 0, "0");
    item["fields"].push_back({{"name", "hotSearch"}, {"str_value", 1}});
    // An entry with an unknown name after the last hotSearch must not disturb the value already
    // found.
    item["fields"].push_back({{"name", "other"}, {"str_value", "x"}});
    const NewsCard::Fields f = NewsCard::fields(item);
    QCOMPARE(f.hot, QStringLiteral("1"));
    QVERIFY(NewsCard::layout(item, 800, {}).hot);
    QVERIFY(!NewsCard::layout(article("t", Json::array(), 0, "0"), 800, {}).hot);
    Json noHot = item;
    noHot["fields"] = Json::array();
    QVERIFY(!NewsCard::layout(noHot, 800, {}).hot);
}

void TestFrameCards::titleElision_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<int>("maxLines");
    QTest::newRow("row layout") << 1 << QString() << 3;
    QTest::newRow("column layout") << 2 << QString() << 2;
    // The row asks for the column style but expects three lines, since a link overrides the style.
    QTest::newRow("a link forces the row layout") << 2 << "https://example.org/x" << 3;
}

void TestFrameCards::titleElision() {
    QFETCH(int, style);
    QFETCH(QString, redirect);
    QFETCH(int, maxLines);
    NewsCardOptions options;
    options.style = style;
    const Json longItem = article(kLong + kLong, Json::array(), 0, "0", redirect);
    const NewsCard::Layout l = NewsCard::layout(longItem, 500, options);
    // The three-line limit belongs to the row layout, so maxLines also tells which layout is
    // expected.
    QCOMPARE(l.row, maxLines == 3);
    QCOMPARE(l.titleLines.lines.size(), maxLines);
    QVERIFY(l.titleLines.elided);
    // 0x2026 is the single ellipsis character, not three full stops.
    QVERIFY(l.titleLines.lines.last().endsWith(QChar(0x2026)));
    const NewsCard::Layout shortTitle =
        NewsCard::layout(article("短标题", Json::array(), 0, "0", redirect), 500, options);
    QCOMPARE(shortTitle.titleLines.lines, QStringList{"短标题"});
    QVERIFY(!shortTitle.titleLines.elided);
    // The gap under the card is part of its height.
    options.bottom = 0;
    // The same item is laid out twice with a different bottom only, so a difference in height can
    // come from nothing else.
    const double flush = NewsCard::layout(longItem, 500, options).height;
    options.bottom = 20;
    QVERIFY(NewsCard::layout(longItem, 500, options).height > flush);
}

// A row with both route and opened empty means that the tap must do nothing.
void TestFrameCards::articleTap_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("opened");
    QTest::newRow("article") << "post" << QString() << "/homecontentdetailpage/42" << QString();
    QTest::newRow("series") << "skits" << QString() << "/homeseriespage/42" << QString();
    QTest::newRow("timeline") << "big_went" << QString() << "/homeplotpage/42" << QString();
    QTest::newRow("other type") << "ad" << QString() << QString() << QString();
    // The type alone would lead to the article page. With a link the address is opened instead and
    // no route is recorded.
    QTest::newRow("link wins") << "post"
                               << "https://example.org/a" << QString() << "https://example.org/a";
    // The refused link does not fall back to the article page either, so the tap has no effect.
    QTest::newRow("link of another scheme") << "post"
                                            << "javascript:alert(1)" << QString() << QString();
}

void TestFrameCards::articleTap() {
    QFETCH(QString, type);
    QFETCH(QString, redirect);
    QFETCH(QString, route);
    QFETCH(QString, opened);
    Json item = article("标题", Json::array(), 0, "0", redirect);
    item["type"] = type.toStdString();
    std::unique_ptr<QWidget> card(Utils::newsModuleUI(m_host.get(), item));
    card->resize(600, card->heightForWidth(600));
    card->show();
    // Aimed at the top right corner, at (597, 3) for a width of 600, to show that the tap is not
    // limited to the title or the picture.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() - 3, 3));
    QCOMPARE(m_hooks.routes, route.isEmpty() ? QStringList() : QStringList{route});
    // The count is compared first because QCOMPARE leaves the function on a mismatch, so first()
    // is not reached on an empty list.
    QCOMPARE(m_hooks.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(m_hooks.opened.first(), QUrl(opened));
}

void TestFrameCards::mediaGrid_data() {
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QString>("more");
    QTest::newRow("one") << 1 << 1 << QString();
    QTest::newRow("three") << 3 << 3 << QString();
    // The grid stops at three tiles and the last one names the rest: 5 - 3 = 2.
    QTest::newRow("five") << 5 << 3 << "+2";
    QTest::newRow("none") << 0 << 0 << QString();
}

void TestFrameCards::mediaGrid() {
    QFETCH(int, media);
    QFETCH(int, tiles);
    QFETCH(QString, more);
    const Json item = post(1, media);
    const PostCard::Layout l = PostCard::layout(item, 600, {});
    QCOMPARE(l.tiles.size(), tiles);
    QCOMPARE(PostCard::moreMediaText(item), more);
    for (int i = 0; i < l.tiles.size(); ++i) {
        // The text for the remaining media sits on the third tile alone. With exactly three media
        // it is empty there too.
        QCOMPARE(l.tiles[i].more, i == 2 ? more : QString());
        QCOMPARE(l.tiles[i].rect.width(), l.tiles[i].rect.height());
    }
    // Guards the index for the row without media.
    if (tiles > 0) {
        QVERIFY(l.tiles[0].video);
        // A video is shown by its cover. Its media_url, ending in m0.jpg, must not appear as the
        // picture.
        QCOMPARE(l.tiles[0].url, QStringLiteral("https://img.example/c.jpg"));
    }
    if (tiles > 1)
        QCOMPARE(l.tiles[1].url, QStringLiteral("https://img.example/m1.jpg"));
}

void TestFrameCards::excerptEqualToTitleIsDropped() {
    Json item = post(1, 0);
    // With a separate excerpt the badge for is_best has a place. The item keeps is_best at 1
    // below, so the badge vanishing there follows from the dropped excerpt.
    QVERIFY(!PostCard::layout(item, 600, {}).badge.isNull());
    item["content_word"] = item["title"];
    const PostCard::Layout l = PostCard::layout(item, 600, {});
    QVERIFY(l.excerptLines.lines.isEmpty());
    QVERIFY(l.badge.isNull());
    // Four copies cannot fit in the two lines the excerpt may take, so the second line is elided.
    item["content_word"] = std::string(kLong.repeated(4).toStdString());
    const PostCard::Layout cut = PostCard::layout(item, 600, {});
    QCOMPARE(cut.excerptLines.lines.size(), 2);
    QVERIFY(cut.excerptLines.elided);
}

// The state travels as an int, which test data can hold without registering the enum as a
// metatype.
void TestFrameCards::clubButtonStates_data() {
    QTest::addColumn<bool>("isSubscript");
    QTest::addColumn<qint64>("clubId");
    QTest::addColumn<qint64>("isFans");
    QTest::addColumn<int>("state");
    QTest::newRow("join") << true << qint64(3) << qint64(0) << int(PostCard::ClubButton::Join);
    QTest::newRow("member") << true << qint64(3) << qint64(1) << int(PostCard::ClubButton::Joined);
    // A club id of 0 means that the author has no club, so there is nothing to join.
    QTest::newRow("no club") << true << qint64(0) << qint64(0) << int(PostCard::ClubButton::None);
    // The club exists, but the option switches the button off for the whole card.
    QTest::newRow("hidden") << false << qint64(3) << qint64(0) << int(PostCard::ClubButton::None);
}

void TestFrameCards::clubButtonStates() {
    QFETCH(bool, isSubscript);
    QFETCH(qint64, clubId);
    QFETCH(qint64, isFans);
    QFETCH(int, state);
    const Json item = post(1, 1, clubId, isFans);
    PostCardOptions options;
    options.isSubscript = isSubscript;
    const PostCard::Layout l = PostCard::layout(item, 600, options);
    QCOMPARE(int(l.clubButton), state);
    // The button's rectangle is null exactly when the state is None, which lets click handling
    // test the rectangle alone.
    QCOMPARE(l.club.isNull(), state == int(PostCard::ClubButton::None));
    // Without a button the name block takes the room.
    if (state == int(PostCard::ClubButton::None))
        QVERIFY(l.time.right() > 600 - 10);
}

void TestFrameCards::clubTapOnOwnPostOrMemberShowsNoSheet() {
    // The first case is the user's own post, aff 7, and answers with a toast. The second is
    // someone else's post where the user is already a member, and it stays silent.
    for (const auto& [aff, isFans, toast] :
         {std::tuple(qint64(7), qint64(0), true), std::tuple(qint64(900), qint64(1), false)}) {
        m_hooks.toasts.clear();
        auto item = std::make_shared<Json>(post(1, 1, 3, isFans, aff));
        // QFAIL returns from the lambda only, but it still marks the test as failed.
        ClubJoin::start(m_host.get(), item, [] { QFAIL("joined"); });
        QCOMPARE(m_hooks.toasts, toast ? QStringList{Utils::txt("bdyuezj")} : QStringList());
        QVERIFY(m_host->findChildren<SubscriptSheet*>().isEmpty());
        // A join that goes ahead copies the club prices into "user" for the sheet. A refused one
        // has to leave the item as it was.
        QVERIFY(!item->at("user").contains("post_club_month"));
    }
}

// Follows a join through the whole list: click on the button, confirm the sheet, let more posts
// load, then answer. The reply must reach the post that was clicked, and the view must hear of
// just that row.
void TestFrameCards::joinWritesIntoTheHeldItemAfterLoadMore() {
    JsonListModel model;
    model.replace({post(1, 1), post(2, 3)});
    QListView view(m_host.get());
    view.resize(640, 600);
    Utils::postModuleUI(&view)->attach(&model);
    view.show();
    // The click needs the cell's final position, which exists only once the view has been laid out
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Holds the reply callback, so the test decides when the server answers.
    RawDone pending;
    QString chosenType;
    qint64 balanceAfter = -1;
    ClubJoin::joinCall() = [&](qint64 aff, const QString& type, qint64 after, QObject*,
                               RawDone done) {
        QCOMPARE(aff, qint64(900));
        chosenType = type;
        balanceAfter = after;
        pending = std::move(done);
    };

    const QRect cell = view.visualRect(model.index(1));
    // Layout rectangles are relative to the card. The cell's width gives the layout the view
    // draws, and adding the cell's corner turns the button's centre into a viewport point.
    const PostCard::Layout l = PostCard::layout(*model.item(1), cell.width(), {});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      (l.club.center() + cell.topLeft()).toPoint());
    const auto sheets = m_host->findChildren<SubscriptSheet*>();
    QCOMPARE(sheets.size(), 1);
    // post() puts the prices under "clubs" only, so a value found under "user" shows that starting
    // the join copied them into the held item.
    QCOMPARE((model.item(1)->at("user").at("post_club_year")).get<qint64>(), qint64(200));
    // Confirms without choosing, which takes the first plan: a month at 30 coins, leaving 100 - 30
    // = 70.
    sheets.first()->confirm();
    QVERIFY(pending);
    QCOMPARE(chosenType, QStringLiteral("month"));
    QCOMPARE(balanceAfter, qint64(70));

    // A page arrives while the call is out.
    Json page = Json::array();
    // Forty posts join the list between the request and its reply, so the result cannot rely on
    // the list being unchanged.
    for (int i = 0; i < 40; ++i)
        page.push_back(post(100 + i, 2));
    model.append(std::vector<Json>(page.begin(), page.end()));
    // Created after the append and before the reply, so it counts only what the reply sets off.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Json body = {{"status", 1}, {"msg", ""}, {"data", Json::object()}};
    pending(RawResponseModel::fromJson(body));
    QCOMPARE((model.item(1)->at("is_fans")).get<qint64>(), qint64(1));
    // The neighbouring post is by the same author and must stay untouched: the reply changes one
    // item, not each post of that club.
    QCOMPARE((model.item(0)->at("is_fans")).get<qint64>(), qint64(0));
    // One signal for one row. A reset or a wider range would make the view lay out more than the
    // card that changed.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(PostCard::layout(*model.item(1), 600, {}).clubButton, PostCard::ClubButton::Joined);
}

void TestFrameCards::failedJoinLeavesTheItem() {
    auto item = std::make_shared<Json>(post(5, 1));
    // Two ways to fail: no reply at all, and a reply with status 0 and a message.
    for (const std::optional<RawResponseModel>& reply :
         {std::optional<RawResponseModel>(),
          RawResponseModel::fromJson(
              Json{{"status", 0}, {"msg", "余额不足"}, {"data", nullptr}})}) {
        m_hooks.toasts.clear();
        ClubJoin::joinCall() = [&](qint64, const QString&, qint64, QObject*, RawDone done) {
            // Answers inside the call, so joined and the item can be checked right after pick()
            // returns.
            done(reply);
        };
        bool joined = false;
        ClubJoin::pick(m_host.get(), item, 900, "month", 70, [&] { joined = true; });
        QVERIFY(!joined);
        QCOMPARE((item->at("is_fans")).get<qint64>(), qint64(0));
        // Both failures show one toast. Without a reply its text is empty, otherwise it is the
        // server's message.
        QCOMPARE(m_hooks.toasts, QStringList{reply ? QStringLiteral("余额不足") : QString()});
    }
}

// Opening the post takes both status 1 and is_finished 1. The review line depends on status alone:
// it is missing for 1 and shown for 0 and 2.
void TestFrameCards::reviewTap_data() {
    QTest::addColumn<qint64>("status");
    QTest::addColumn<qint64>("finished");
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("reviewLine");
    QTest::newRow("passed and finished")
        << qint64(1) << qint64(1) << "/hometopicdetailpage/9" << false;
    QTest::newRow("passed, processing") << qint64(1) << qint64(0) << QString() << false;
    QTest::newRow("rejected") << qint64(2) << qint64(1) << QString() << true;
    QTest::newRow("waiting") << qint64(0) << qint64(1) << QString() << true;
}

void TestFrameCards::reviewTap() {
    QFETCH(qint64, status);
    QFETCH(qint64, finished);
    QFETCH(QString, route);
    QFETCH(bool, reviewLine);
    auto item = std::make_shared<Json>(post(9, 2));
    (*item)["status"] = status;
    (*item)["is_finished"] = finished;
    (*item)["refuse_reason"] = "图片不清晰";
    PostCardOptions options;
    options.isTime = true;
    std::unique_ptr<QWidget> card(Utils::postModuleUI(item, options, m_host.get()));
    card->resize(600, card->heightForWidth(600));
    card->show();
    // Computed with the card's own width and options. Other values would move the title and the
    // click below could miss it.
    const PostCard::Layout l = PostCard::layout(*item, 600, options);
    // In this mode the card shows neither the club button nor the avatar, although the item has a
    // club and an author.
    QVERIFY(l.club.isNull() && l.avatar.isNull());
    QCOMPARE(!l.review.isNull(), reviewLine);
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, l.title.center().toPoint());
    QCOMPARE(m_hooks.routes, route.isEmpty() ? QStringList() : QStringList{route});
}

// Heights are cached per item and width. Editing an item in place does not clear its entry by
// itself; itemChanged() has to be called, or the view keeps the old row height.
void TestFrameCards::sizeHintsAreCachedUntilTheItemChanges() {
    JsonListModel model;
    model.replace({post(1, 1), post(2, 0)});
    QListView view(m_host.get());
    view.resize(640, 600);
    ContentCardDelegate* delegate = Utils::postModuleUI(&view);
    delegate->attach(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int width = delegate->cardWidth();
    // The cache fills when the view asks for sizes, which may happen some time after the window
    // appears.
    QTRY_VERIFY(model.cachedHeight(1, width) > 0);
    const int before = model.cachedHeight(1, width);
    (*model.item(1))["content_word"] = "";
    model.itemChanged(model.item(1).get());
    // -1 stands for no cached height. It is checked at once, before the event loop gives the view
    // a chance to measure again.
    QCOMPARE(model.cachedHeight(1, width), -1);
    // The item has no media, so losing its excerpt makes the row lower. The first condition keeps
    // an empty rectangle, returned before the new layout, from passing as lower.
    QTRY_VERIFY(view.visualRect(model.index(1)).height() > 0 &&
                view.visualRect(model.index(1)).height() < before);
}

void TestFrameCards::columnCardsShareARow() {
    JsonListModel model;
    Json items = Json::array();
    for (int i = 0; i < 4; ++i)
        items.push_back(article("标题", Json::array(), 0));
    // The linked article comes last, after two full rows of two cards, so it does not break up a
    // pair.
    items.push_back(article("外链", Json::array(), 0, "0", "https://example.org/a"));
    model.replace(std::vector<Json>(items.begin(), items.end()));
    QListView view(m_host.get());
    view.resize(700, 900);
    NewsCardOptions options;
    options.style = 2;
    options.margin = 15;
    options.titleStyle = &StyleTheme::font_black_31_20.get();
    Utils::newsModuleUI(&view, options)->attach(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The list lays its rows out again a moment after a resize.
    QTRY_COMPARE(view.visualRect(model.index(1)).top(), view.visualRect(model.index(0)).top());
    const QRect a = view.visualRect(model.index(0));
    const QRect b = view.visualRect(model.index(1));
    const QRect c = view.visualRect(model.index(2));
    QVERIFY(b.left() > a.left());
    // The third card starts below the first, so a row holds two cards at this width.
    QVERIFY(c.top() > a.bottom());
    // A card with a link takes the row layout and the whole width, whatever the list asked for.
    const QRect link = view.visualRect(model.index(4));
    // Allows for a pixel or so of rounding between the card and the viewport.
    QVERIFY(link.width() > view.viewport()->width() - 2);
    // The given title style is the one laid out.
    const NewsCard::Layout l = NewsCard::layout(items[0], 700, options);
    // The line height has to come from the font passed in the options, not from the card's default
    // title style.
    QCOMPARE(l.titleLines.lineHeight, QFontMetricsF(StyleTheme::font_black_31_20->font()).height());
}

// Covers each kind of JSON value that may stand where a number is expected. Numbers out of range
// are clamped to the limits of qint64, while text that does not fit and values that are no number
// give 0.
void TestFrameCards::serverNumbers_data() {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<Json>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << Json(42) << qint64(42);
    QTest::newRow("fraction cut towards zero") << Json(-2.9) << qint64(-2);
    QTest::newRow("1e30") << Json(1e30) << kMax;
    QTest::newRow("-1e30") << Json(-1e30) << kMin;
    // 2^63 is one more than the largest qint64. Converting such a double directly is undefined in
    // C++, so it has to be caught before the cast.
    QTest::newRow("2^63") << Json(9223372036854775808.0) << kMax;
    QTest::newRow("-2^63") << Json(-9223372036854775808.0) << kMin;
    // Doubles just below 2^63 lie 1024 apart, which makes this the largest one that fits. It must
    // come through exactly and not be clamped.
    QTest::newRow("largest double below 2^63")
        << Json(9223372036854774784.0) << qint64(9223372036854774784LL);
    QTest::newRow("NaN") << Json(std::nan("")) << qint64(0);
    QTest::newRow("inf") << Json(inf) << kMax;
    QTest::newRow("-inf") << Json(-inf) << kMin;
    QTest::newRow("unsigned past qint64") << Json(std::uint64_t(18446744073709551615ULL)) << kMax;
    QTest::newRow("number in text") << Json("17") << qint64(17);
    // Text is not clamped: too many digits count as unreadable and give 0, unlike the number 1e30
    // above.
    QTest::newRow("text past qint64") << Json("99999999999999999999") << qint64(0);
    QTest::newRow("not a number") << Json("abc") << qint64(0);
    QTest::newRow("null") << Json() << qint64(0);
    QTest::newRow("list") << Json::array({1}) << qint64(0);
}

// Whatever number the server sends, reading it is defined and the cards draw it.
void TestFrameCards::serverNumbers() {
    QFETCH(Json, value);
    QFETCH(qint64, expected);
    QCOMPARE(CardFields::integer(Json{{"n", value}}, "n"), expected);

    Json item = post(3, 4, 3, 0, 900);
    // The same odd value goes into many fields at once, so one row reaches the counters, flags,
    // ids and the media type.
    for (const char* key : {"comment_num", "view_num", "like_num", "is_fans", "is_best", "status"})
        item[key] = value;
    item["user"]["post_club_id"] = value;
    item["user"]["aff"] = value;
    item["medias"][0]["type"] = value;
    item["clubs"]["post_club_month"] = value;
    for (const bool isTime : {false, true}) {
        PostCardOptions options;
        options.isTime = isTime;
        auto shared = std::make_shared<Json>(item);
        std::unique_ptr<QWidget> card(Utils::postModuleUI(shared, options, m_host.get()));
        card->resize(600, card->heightForWidth(600));
        QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
        // Runs the painting code without a window. The picture is not compared; the row passes if
        // drawing gets through.
        card->render(&image);
    }
    // A price past any balance leaves the sheet's arithmetic defined.
    Json club = item;
    // The sheet reads its prices from "user", so the value is written there as well.
    club["user"]["post_club_month"] = value;
    qint64 after = -1;
    const QList<SubscriptSheet::Plan> plans = SubscriptSheet::plans(club);
    SubscriptSheet sheet(m_host.get(), club, 100,
                         [&](qint64, const QString&, qint64 balance) { after = balance; });
    sheet.confirm();
    // The callback is checked only when the price is covered. A price of 42 must leave at least
    // 58, and a negative price counts as 0 here, so the balance may not fall below 100.
    if (plans[0].coins <= 100)
        QVERIFY(after >= 100 - std::max<qint64>(plans[0].coins, 0));
}

// The panel of the club sheet sees every kind of event (paint, hover, keys, wheels) besides the
// mouse ones it reads; a downward drag on it closes the sheet, a short one does not.
void TestFrameCards::sheetPanelClosesOnADownwardDrag() {
    using DesktopExtension::wi;
    const Json item = post(5, 1);
    // A guarded pointer, because the long drag at the end may delete the sheet while the test
    // still looks at it.
    QPointer<SubscriptSheet> sheet =
        new SubscriptSheet(m_host.get(), item, 100, [](qint64, const QString&, qint64) {});
    sheet->show();
    QWidget* panel = sheet->findChild<QWidget*>(QStringLiteral("sheetPanel"));
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // Paints at once instead of waiting for the event loop, so the paint event is sure to arrive
    // here.
    panel->repaint();
    QTest::mouseMove(panel, QPoint(10, 10));
    QTest::keyClick(panel, Qt::Key_Escape);
    // A delta of -120 is one notch of an ordinary mouse wheel, turned towards the user.
    QWheelEvent wheel(QPointF(10, 10), panel->mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), panel->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(panel, &enter);
    QVERIFY(sheet);

    // Presses near the top of the panel, moves straight down by the given distance and releases.
    // The distances use wi() like the starting point, so they follow the same scaling.
    const auto drag = [&](int distance) {
        const QPoint from(panel->width() / 2, wi(10));
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        // A move event names no button of its own, while its button state has the left one held.
        // That pair is what marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, distance),
                         panel->mapToGlobal(from + QPoint(0, distance)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(panel, &move);
        // The move may already have closed and deleted the sheet, and the panel with it. Sending
        // the release then would use a dead widget.
        if (sheet)
            QTest::mouseRelease(panel, Qt::LeftButton, {}, from + QPoint(0, distance));
        // deleteLater() normally waits for the event loop. Delivering those events here settles
        // whether the sheet is gone before the checks that follow.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Shorter than the closing distance, which therefore lies between wi(30) and wi(80).
    drag(wi(30));
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    drag(wi(80));
    // Closed may mean deleted or just hidden. The pointer is tested first so that a deleted sheet
    // is not asked.
    QVERIFY(!sheet || !sheet->isVisible());
}

QTEST_MAIN(TestFrameCards)
#include "test_frame_cards.moc"
