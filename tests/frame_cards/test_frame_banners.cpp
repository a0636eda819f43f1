/*
 * Drives the club price sheet, the text span label, the banner carousel, the avatar and the badge
 * through their public functions and checks what they report. Routes and opened addresses are read
 * back from the hook doubles, so a tap is judged by what it recorded there. Before each test row
 * init() swaps in empty doubles, deletes sheets left on the shared host widget and sets the
 * balance to 100, and the sheet tests count on that start. The functions ending in _data supply
 * rows to the test of the same name, which fetches the columns by name.
 */
#include "hook_doubles.h"

#include "cards/utils_subscript.h"
#include "cards/utils_views.h"
#include "store/base_store.h"
#include "text/text_table.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

class TestFrameBanners : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void priceRules_data();
    void priceRules();
    void sheetSwitchesPlansAndSendsShortBalanceToTheCoinPage();
    void absentPriceCostsNothing();
    void spans_data();
    void spans();
    void linksOpenOnlyWebAddresses_data();
    void linksOpenOnlyWebAddresses();
    void extraSpanOnlyWhenNotSelectable();
    void carouselPaging();
    void carouselWaitsOutOfSight();
    void avatarTap();
    void vipBadgeTakesNoRoomWithoutAddress();

private:
    HookDoubles m_hooks;
    // Built once and kept for the whole run. Sheets and avatars are created as its children, so a
    // sheet that a test leaves behind stays here until init() deletes it.
    std::unique_ptr<QWidget> m_host;
};

namespace {

// Builds the smallest item the price sheet needs. The owner's aff of 900 differs from the 7 of the
// signed-in user, so the sheet is never about one's own club.
Json clubItem(std::optional<qint64> month, qint64 quarter, qint64 year) {
    Json user = {{"aff", 900}, {"post_club_quarter", quarter}, {"post_club_year", year}};
    // Without a month price the key is left out entirely rather than set to 0, which lets
    // absentPriceCostsNothing() test a missing price.
    if (month)
        user["post_club_month"] = *month;
    return {{"user", user}};
}

void setBalance(qint64 money) {
    UserModel user;
    user.aff = 7;
    user.money = money;
    BaseStore::instance().setUser(user);
}

} // namespace

void TestFrameBanners::initTestCase() {
    // The text table comes first because expected strings are looked up with Utils::txt(). A
    // failure here stops the run before a test compares against missing texts.
    QVERIFY(Utils::loadJSON());
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 700);
    // Child widgets become visible only once their parent is, and the sheet test clicks on
    // children of this host.
    m_host->show();
}

void TestFrameBanners::init() {
    // Assigning an empty object drops the routes and addresses recorded by the previous row, so a
    // check on the whole list sees the current row alone.
    m_hooks = HookDoubles();
    m_hooks.install();
    // Deleted at once instead of with deleteLater(), so that no old sheet is still a child when
    // the next test starts. findChildren() returns its own list, which makes deleting during the
    // loop harmless.
    for (auto* sheet : m_host->findChildren<SubscriptSheet*>())
        delete sheet;
    setBalance(100);
}

// The balance texts in the table carry "00" where the number goes. Each row gives a balance and a
// price in coins, and the line and button text that must come out of them.
void TestFrameBanners::priceRules_data() {
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<qint64>("coins");
    QTest::addColumn<bool>("enough");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("button");
    const QString can = Utils::txt("fbdzxjb");
    const QString cannot = Utils::txt("jbbzqcz");
    // The text is taken by value because QString::replace() changes its object in place. It does
    // not search inserted text again, so putting in "100" yields "100" although those digits
    // contain "00".
    auto with = [](QString text, const char* digits) {
        return text.replace("00", QString::fromLatin1(digits));
    };
    QTest::newRow("covered") << qint64(100) << qint64(30) << true << with(can, "100")
                             << Utils::txt("querzf");
    // A balance equal to the price is enough: 80 coins pay for 80.
    QTest::newRow("exactly the price")
        << qint64(80) << qint64(80) << true << with(can, "80") << Utils::txt("querzf");
    QTest::newRow("short") << qint64(100) << qint64(200) << false << with(cannot, "100")
                           << Utils::txt("kyjbzqwcz");
    QTest::newRow("free plan, empty purse")
        << qint64(0) << qint64(0) << true << with(can, "0") << Utils::txt("querzf");
    // The digits 1005 contain the placeholder themselves. Filling it in twice would turn 1005 into
    // 110055, which this row would catch.
    QTest::newRow("balance with zeros")
        << qint64(1005) << qint64(2000) << false << with(cannot, "1005") << Utils::txt("kyjbzqwcz");
}

void TestFrameBanners::priceRules() {
    QFETCH(qint64, balance);
    QFETCH(qint64, coins);
    QFETCH(bool, enough);
    QFETCH(QString, line);
    QFETCH(QString, button);
    const SubscriptSheet::PriceState state = SubscriptSheet::priceState(balance, coins);
    QCOMPARE(state.enough, enough);
    QCOMPARE(state.balanceLine, line);
    QCOMPARE(state.button, button);
    // Catches a number put behind the placeholder instead of in its place, such as "00100" for a
    // balance of 100.
    QVERIFY(!state.balanceLine.contains("00" + QString::number(balance)));
}

// With a balance of 100 the month plan at 30 is covered and the year plan at 200 is not. Pressing
// the button in the second state must close the sheet and go to the coin page without calling the
// pick callback.
void TestFrameBanners::sheetSwitchesPlansAndSendsShortBalanceToTheCoinPage() {
    bool picked = false;
    SubscriptSheet* sheet =
        Utils::showAlertSubscript(m_host.get(), clubItem(30, 80, 200),
                                  [&](qint64, const QString&, qint64) { picked = true; });
    QVERIFY(sheet);
    const QList<SubscriptSheet::Plan> plans = SubscriptSheet::plans(clubItem(30, 80, 200));
    QCOMPARE(plans.size(), 3);
    QCOMPARE(plans[2].type, QStringLiteral("year"));
    QCOMPARE(sheet->selected(), 0);
    QCOMPARE(sheet->balanceLine(), Utils::txt("fbdzxjb").replace("00", "100"));
    QCOMPARE(sheet->buttonText(), Utils::txt("querzf"));
    // The description and the balance state share one line, the state after a blank.
    auto* line = sheet->findChild<QLabel*>("sheetBalance");
    QVERIFY(line);
    // The label holds rich text. Passing it through a document gives the text a reader sees, so
    // the comparison does not depend on the markup.
    QTextDocument shown;
    shown.setHtml(line->text());
    QCOMPARE(shown.toPlainText(), Utils::txt("dyuedesc") + " " + sheet->balanceLine());
    for (QLabel* other : sheet->findChildren<QLabel*>())
        QVERIFY(other == line || !other->text().contains(Utils::txt("dyuedesc")));
    // The number at the end of the object name is the plan's index, here the year plan checked
    // above.
    QWidget* yearRow = sheet->findChild<QWidget*>("sheetPlan2");
    QVERIFY(yearRow);
    QTest::mouseClick(yearRow, Qt::LeftButton);
    QCOMPARE(sheet->selected(), 2);
    QCOMPARE(sheet->balanceLine(), Utils::txt("jbbzqcz").replace("00", "100"));
    QCOMPARE(sheet->buttonText(), Utils::txt("kyjbzqwcz"));
    // The sheet deletes itself after the click, so from here on the raw pointer must not be used.
    // The QPointer turns null at that moment.
    QPointer<SubscriptSheet> alive(sheet);
    QTest::mouseClick(sheet->findChild<QLabel*>("sheetButton"), Qt::LeftButton);
    // Polls with the event loop running, since the deletion need not have happened when
    // mouseClick() returns.
    QTRY_VERIFY(!alive);
    QVERIFY(!picked);
    QCOMPARE(m_hooks.routes, QStringList{"/minegoldcenterpage"});
}

// A missing month price counts as 0 coins, so the balance after the purchase is 100 - 0 = 100.
// Starting after at -1 makes a callback that never ran show up as a failure.
void TestFrameBanners::absentPriceCostsNothing() {
    qint64 aff = 0, after = -1;
    QString type;
    SubscriptSheet* sheet = Utils::showAlertSubscript(m_host.get(), clubItem(std::nullopt, 80, 200),
                                                      [&](qint64 a, const QString& t, qint64 b) {
                                                          aff = a;
                                                          type = t;
                                                          after = b;
                                                      });
    QVERIFY(sheet);
    // The results are compared right after this call without waiting, so the callback has to run
    // inside confirm().
    sheet->confirm();
    QCOMPARE(aff, qint64(900));
    QCOMPARE(type, QStringLiteral("month"));
    QCOMPARE(after, qint64(100));
    QVERIFY(m_hooks.routes.isEmpty());
}

// The runs of a row, joined together, give the input back unchanged, and links holds one flag per
// run at the same index.
void TestFrameBanners::spans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QList<bool>>("links");
    QTest::newRow("no link") << "今天天气不错" << QStringList{"今天天气不错"} << QList<bool>{false};
    QTest::newRow("starts with a link")
        << "https://a.example.com/x?y=1 看这里"
        << QStringList{"https://a.example.com/x?y=1", " 看这里"} << QList<bool>{true, false};
    // A full stop right after an address ends the sentence, so it becomes a plain run of its own
    // while the dots inside the host stay in the link.
    QTest::newRow("full stop left out")
        << "见 http://b.example.org/p." << QStringList{"见 ", "http://b.example.org/p", "."}
        << QList<bool>{false, true, false};
    QTest::newRow("host needs a dot")
        << "http://localhost/x" << QStringList{"http://localhost/x"} << QList<bool>{false};
    // No blank separates the addresses from the Chinese character, which ends the first link by
    // itself.
    QTest::newRow("two links") << "ftp://f.example.net和https://c.example.cn"
                               << QStringList{"ftp://f.example.net", "和", "https://c.example.cn"}
                               << QList<bool>{true, false, true};
}

void TestFrameBanners::spans() {
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    QFETCH(QList<bool>, links);
    const QList<Utils::ContentSpan> spans = Utils::contentSpans(text);
    QStringList gotRuns;
    QList<bool> gotLinks;
    for (const auto& s : spans) {
        gotRuns << s.text;
        gotLinks << s.link;
    }
    QCOMPARE(gotRuns, runs);
    QCOMPARE(gotLinks, links);
}

void TestFrameBanners::linksOpenOnlyWebAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened");
    // The number in "span:0" counts links, not runs: the first run here is the plain text before
    // the address, yet index 0 opens the address.
    QTest::newRow("https") << "去 https://a.example.com/x 看"
                           << "span:0"
                           << "https://a.example.com/x";
    QTest::newRow("http") << "http://b.example.org"
                          << "span:0"
                          << "http://b.example.org";
    // spans_data() shows that ftp addresses are split off as links. Being marked as a link is
    // therefore not enough to be opened.
    QTest::newRow("ftp is refused") << "ftp://f.example.net/file"
                                    << "span:0" << QString();
    // The text holds a proper link, but the activated href is not in the span form, so nothing
    // opens.
    QTest::newRow("forged address") << "https://a.example.com"
                                    << "javascript:alert(1)" << QString();
    QTest::newRow("index out of range") << "https://a.example.com"
                                        << "span:3" << QString();
}

void TestFrameBanners::linksOpenOnlyWebAddresses() {
    QFETCH(QString, text);
    QFETCH(QString, href);
    QFETCH(QString, opened);
    std::unique_ptr<QLabel> label(Utils::getContentSpan(text));
    QCOMPARE(label->textFormat(), Qt::RichText);
    // With this off, QLabel emits linkActivated instead of opening the address itself, which keeps
    // the decision in the handler.
    QVERIFY(!label->openExternalLinks());
    // Emitting the signal directly lets a row pass an href that the label's own markup would not
    // produce.
    emit label->linkActivated(href);
    if (opened.isEmpty())
        QVERIFY(m_hooks.opened.isEmpty());
    else
        QCOMPARE(m_hooks.opened, QList<QUrl>{QUrl(opened)});
}

void TestFrameBanners::extraSpanOnlyWhenNotSelectable() {
    Utils::ContentSpanOptions options;
    options.extraSpan = QStringLiteral("置顶");
    std::unique_ptr<QLabel> plain(Utils::getContentSpan("<b>正文</b>", options));
    QVERIFY(plain->text().contains(QStringLiteral("置顶")));
    // Server text stays text: its markup is shown, not applied.
    QVERIFY(plain->text().contains(QStringLiteral("&lt;b&gt;")));
    // The extra span is still set in the same options, so its absence below comes from isCopy
    // alone.
    options.isCopy = true;
    std::unique_ptr<QLabel> copy(Utils::getContentSpan("正文", options));
    QVERIFY(!copy->text().contains(QStringLiteral("置顶")));
    QVERIFY(copy->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void TestFrameBanners::carouselPaging() {
    const Json one = Json::array({{{"img_url", "https://img.example/1.jpg"}}});
    const Json three = Json::array({{{"img_url", "a"}}, {{"img_url", "b"}}, {{"img_url", "c"}}});
    std::unique_ptr<BannerSwiper> single(Utils::bannerSwiper(one, 6, 0.4, 500));
    // The height is the width times the ratio: 500 * 0.4 = 200.
    QCOMPARE(single->size(), QSize(500, 200));
    QVERIFY(!single->autoplaying());
    std::unique_ptr<BannerSwiper> none(Utils::bannerSwiper(Json::array(), 6, 0.4, 500));
    QCOMPARE(none->count(), 0);
    std::unique_ptr<BannerSwiper> plain(Utils::bannerSwiper(three, 6, 0.4, 500));
    QVERIFY(plain->autoplaying());
    plain->next();
    plain->next();
    plain->next();
    // With three pages, three steps go 1, 2 and back to 0.
    QCOMPARE(plain->current(), 0);
    std::unique_ptr<BannerSwiper> still(Utils::bannerScaleSwiper(false, three, 3.0 / 7, 700));
    QVERIFY(!still->autoplaying());
    // The ratio gives 700 * 3 / 7 = 300, and the scale variant takes 0.62 of that, which is 186.
    QCOMPARE(still->height(), qRound(700 * 3.0 / 7 * 0.62));
    std::unique_ptr<BannerSwiper> playing(Utils::bannerScaleSwiper(true, three, 3.0 / 7, 700));
    QVERIFY(playing->autoplaying());
    // Moving it by hand ends the automatic paging.
    playing->show();
    // A drag of 100 pixels to the left leads from page 0 to page 1. It must not count as a tap
    // either, which the last check of this test covers.
    QTest::mousePress(playing.get(), Qt::LeftButton, {}, QPoint(400, 50));
    QTest::mouseMove(playing.get(), QPoint(300, 50));
    QTest::mouseRelease(playing.get(), Qt::LeftButton, {}, QPoint(300, 50));
    QVERIFY(!playing->autoplaying());
    QCOMPARE(playing->current(), 1);
    QVERIFY(m_hooks.routes.isEmpty() && m_hooks.opened.isEmpty());
}

void TestFrameBanners::carouselWaitsOutOfSight() {
    const Json three = Json::array({{{"img_url", "a"}}, {{"img_url", "b"}}, {{"img_url", "c"}}});
    QScrollArea area;
    area.resize(520, 240);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    BannerSwiper* banner = Utils::bannerSwiper(three, 6, 0.4, 500);
    layout->addWidget(banner);
    // Makes the column far taller than the 240 pixel area, so scrolling to the end takes the
    // banner out of sight.
    layout->addSpacing(2000);
    // QScrollArea needs the layout in place before it is given the widget. It also takes
    // ownership, so the column and banner go away with the area.
    area.setWidget(column);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // In sight it pages on its own.
    QTRY_COMPARE_WITH_TIMEOUT(banner->current(), 1, BannerSwiper::kIntervalMs * 3);
    // Scrolled away by the bar it stays on its page, its timer still set for when it is seen.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    // Two full intervals and a margin: a timer that still paged out of sight would have moved on
    // by now.
    QTest::qWait(BannerSwiper::kIntervalMs * 2 + 200);
    QCOMPARE(banner->current(), 1);
    QVERIFY(banner->autoplaying());
    area.verticalScrollBar()->setValue(0);
    // Paging goes on from page 1 to 2, so the time spent out of sight neither reset the position
    // nor skipped a page.
    QTRY_COMPARE_WITH_TIMEOUT(banner->current(), 2, BannerSwiper::kIntervalMs * 3);
}

void TestFrameBanners::avatarTap() {
    std::unique_ptr<UserThumb> known(
        Utils::userThumbWidget(m_host.get(), Json{{"aff", 55}, {"thumb_bg", ""}}, 50));
    // An empty thumb_bg counts as no frame.
    QVERIFY(!known->hasFrame());
    known->tap();
    QCOMPARE(m_hooks.routes, QStringList{"/mineotherusercenter/55"});
    m_hooks.routes.clear();
    // Without an aff there is no page to go to, so the tap does nothing.
    std::unique_ptr<UserThumb> nobody(Utils::userThumbWidget(m_host.get(), Json::object()));
    nobody->tap();
    QVERIFY(m_hooks.routes.isEmpty());
    bool asked = false;
    // A callback takes over the tap. It ignores the function it is handed, so no route is recorded
    // although aff is set.
    std::unique_ptr<UserThumb> decided(Utils::userThumbWidget(
        m_host.get(), Json{{"aff", 56}, {"thumb_bg", "https://img.example/f.png"}}, 38,
        [&](const std::function<void()>&) { asked = true; }));
    QVERIFY(decided->hasFrame());
    decided->tap();
    QVERIFY(asked);
    QVERIFY(m_hooks.routes.isEmpty());
}

void TestFrameBanners::vipBadgeTakesNoRoomWithoutAddress() {
    std::unique_ptr<QWidget> empty(Utils::memberVip({}));
    QCOMPARE(empty->size(), QSize(0, 0));
    std::unique_ptr<QWidget> badge(Utils::memberVip("https://img.example/vip.png"));
    QVERIFY(badge->width() > 0 && badge->height() > 0);
}

// Supplies main() with an application object. The .moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFrameBanners)
#include "test_frame_banners.moc"
