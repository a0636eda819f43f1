// The posting rules page: its text as the configuration has it, and the confirmation.
#include "api/home_api.h"
#include "community/community_rule_page.h"
#include "page/split_view.h"
#include "shell_test_support.h"
#include "store/base_store.h"
#include "store/box_keys.h"
#include "store/util_eventbus.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

using ShellTest::Fixture;
using ShellTest::q;

// Each test builds its own split view through openOverBottom, after loadConfig has filled the
// store. Qt Test runs init before each test function, so neither a configuration patch nor the
// fixture's state carries over from the test before.
class TestCommunityRulePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rulesTextKeepsItsLineBreaks();
    void confirmStoresThenFiresThenClosesThisPageOnly();
    void withoutRulesTextTheButtonStillWorks();

private:
    // Loads the stand-in's configuration into the store, with `patch` merged into it.
    void loadConfig(const Json& patch = nullptr);
    // A split view whose pane holds a bottom page and the rules page above it.
    CommunityRulePage* openOverBottom();

    Fixture m_fx;
    // Set by openOverBottom, so it must not be used before that call.
    SplitView* m_split = nullptr;
    // Becomes null if the label is destroyed, so comparing it with the top page of the pane never
    // reads a dead object.
    QPointer<QLabel> m_bottom;
};

void TestCommunityRulePage::initTestCase() {
    QVERIFY(m_fx.start(1));
}

void TestCommunityRulePage::init() {
    m_fx.reset();
    // A patch given to loadConfig stays on the server until it is replaced, so the null patch here
    // takes back the one from the previous test.
    m_fx.server->setConfigPatch(nullptr);
    AppGlobal::currentLine = q(m_fx.server->lineUrl(0));
}

void TestCommunityRulePage::cleanupTestCase() {
    m_fx.stop();
}

// The patch has to be set before the request goes out, because the reply is built from it. The
// method then spins the event loop until the callback has run. A missing reply or a status other
// than 1 still sets `done`, so the wait ends at once and the check of `ok` fails.
void TestCommunityRulePage::loadConfig(const Json& patch) {
    m_fx.server->setConfigPatch(patch);
    bool done = false;
    bool ok = false;
    reqConfig(this, [&](std::optional<ResponseModel<ConfigModel>> reply) {
        done = true;
        ok = reply && reply->status == 1;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(ok);
    QVERIFY(BaseStore::instance().config().has_value());
}

CommunityRulePage* TestCommunityRulePage::openOverBottom() {
    m_split = new SplitView;
    m_bottom = new QLabel(QStringLiteral("tab"));
    m_split->setSecondary(m_bottom);
    auto* page = new CommunityRulePage;
    m_split->push(page);
    m_fx.show(m_split);
    // QTRY_VERIFY contains a plain `return;`, which does not compile in a function that returns a
    // pointer. The lambda gives it a void function to return from.
    [&] { QTRY_VERIFY(page->state()); }();
    return page;
}

void TestCommunityRulePage::rulesTextKeepsItsLineBreaks() {
    loadConfig();
    const QString expected =
        q(m_fx.server->fixtures().get("config")["config"]["post_rule"].get<std::string>());
    // With fewer than two breaks the height check below would say little about separate lines.
    QVERIFY(expected.count(u'\n') >= 2);

    CommunityRulePage* page = openOverBottom();
    QCOMPARE(page->state()->title(), Utils::txt(QStringLiteral("qydfbgz")));
    auto* text = page->findChild<QLabel*>(QStringLiteral("ruleText"));
    QVERIFY(text);
    QCOMPARE(text->text(), expected);
    // As rich text the line breaks would count as ordinary white space and the lines would run
    // together.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    // Each line of the rules takes a line of its own on screen.
    const int lines = int(expected.count(u'\n')) + 1;
    // Two breaks make three lines, so the label must be at least three line spacings high.
    QVERIFY(text->height() >= lines * text->fontMetrics().lineSpacing());
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("ruleConfirm"));
    QVERIFY(button);
    QCOMPARE(button->text(), Utils::txt(QStringLiteral("ddxctl")));
}

// The order is proved by reading the stored value at two moments: inside the event listener and
// inside the first pagesChanged signal.
void TestCommunityRulePage::confirmStoresThenFiresThenClosesThisPageOnly() {
    loadConfig();
    KvBox& box = *AppGlobal::settingsBox;
    // A value left from earlier would let the later comparisons with 1 pass without the button
    // doing anything.
    QVERIFY(!BoxKeys::readRule.isSet(box));
    CommunityRulePage* page = openOverBottom();
    QPointer<CommunityRulePage> alive = page;

    int heard = 0;
    std::optional<qint64> storedWhenHeard;
    EventbusSubscription early = UtilEventbus::instance().on(this, [&](const EventbusClass& event) {
        if (event.name() != u"readrule")
            return;
        ++heard;
        storedWhenHeard = BoxKeys::readRule.read(box);
        QCOMPARE(event.map().size(), size_t(1));
    });
    // When the page leaves the pane the value is stored and the event already fired: a listener
    // that subscribes only then does not hear it.
    int heardLate = 0;
    std::optional<qint64> storedWhenClosed;
    EventbusSubscription late;
    // Connected after the page was pushed, so opening it does not count as a change. Only the
    // first signal is used: from then on `late` is active and the early return keeps the recorded
    // value.
    connect(m_split, &SplitView::pagesChanged, this, [&] {
        if (late.active())
            return;
        storedWhenClosed = BoxKeys::readRule.read(box);
        late = UtilEventbus::instance().on(this, [&](const EventbusClass& event) {
            if (event.name() == u"readrule")
                ++heardLate;
        });
    });

    // The tap may destroy the state, and the QPointer then turns null so that the second confirm
    // is skipped.
    QPointer<CommunityRulePageState> state = static_cast<CommunityRulePageState*>(page->state());
    auto* button = page->findChild<QAbstractButton*>(QStringLiteral("ruleConfirm"));
    QVERIFY(button);
    ShellTest::tap(button);
    // A second tap before the page has gone closes nothing more.
    if (state)
        state->confirm();

    QTRY_COMPARE(heard, 1);
    QCOMPARE(storedWhenClosed, std::optional<qint64>(1));
    QCOMPARE(storedWhenHeard, std::optional<qint64>(1));
    QCOMPARE(heardLate, 0);
    // Stored as an integer, not as a text.
    QCOMPARE(box.getInt(BoxKeys::readRule.key()), std::optional<qint64>(1));
    QCOMPARE(box.getText(BoxKeys::readRule.key()), std::nullopt);
    // Only this page closed; the page below stays.
    QTRY_VERIFY(!alive);
    QCOMPARE(m_split->pageCount(), 1);
    QCOMPARE(m_split->topPage(), m_bottom.data());
    // The earlier wait for 1 ends at the first event. This pause gives a second one time to show
    // up.
    QTest::qWait(50);
    QCOMPARE(heard, 1);
}

void TestCommunityRulePage::withoutRulesTextTheButtonStillWorks() {
    loadConfig(Json::parse(R"({"config": {"post_rule": null}})"));
    // The general settings are there, so the empty text below comes from the null rule and not
    // from a missing configuration.
    QVERIFY(BaseStore::instance().config()->config.has_value());
    QCOMPARE(CommunityRulePageState::rulesText(), QString());

    CommunityRulePage* page = openOverBottom();
    QPointer<CommunityRulePage> alive = page;
    auto* text = page->findChild<QLabel*>(QStringLiteral("ruleText"));
    QVERIFY(text);
    QCOMPARE(text->text(), QString());

    int heard = 0;
    EventbusSubscription sub = UtilEventbus::instance().on(this, [&](const EventbusClass& event) {
        if (event.name() == u"readrule")
            ++heard;
    });
    ShellTest::tap(page->findChild<QAbstractButton*>(QStringLiteral("ruleConfirm")));
    QTRY_COMPARE(heard, 1);
    QCOMPARE(BoxKeys::readRule.read(*AppGlobal::settingsBox), std::optional<qint64>(1));
    QTRY_VERIFY(!alive);
    QCOMPARE(m_split->topPage(), m_bottom.data());
}

// Makes a main function with an application object that can show widgets. The .moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCommunityRulePage)
#include "test_community_rule_page.moc"
