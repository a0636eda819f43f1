// The pieces the screens of the personal centre share: the login gate, the input filter, the
// text form of JSON values, the date reader, the failed-load close and the list paging.
#include "inputs/input_filter.h"
#include "lists/list_controller.h"
#include "overlays/dialog_overlay.h"
#include "overlays/login_gate.h"
#include "overlays/overlay_layer.h"
#include "page/fail_close.h"
#include "page/split_view.h"
#include "shell_test_support.h"
#include "text/text_table.h"
#include "util/date_read.h"
#include "util/json_value_text.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeZone>

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(ListConfig)

class TestMineShared : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Filled by the jumpRoute hook that init installs. It is emptied before every data row, so a
    // test compares it with the routes of its own run only.
    QStringList m_routes;

    // The layout makes the content a child of the window, so resetting m_window deletes it too.
    // This is why the tests create their pages with a plain new and do not delete them.
    void showWindow(QWidget* content) {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        m_window->resize(1138, 761);
        OverlayLayer::instance().install(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private slots:
    // If the load fails, QtTest runs none of the test slots. The login gate's expected texts are
    // looked up with Utils::txt rather than spelled out.
    void initTestCase() { QVERIFY(Utils::loadJSON()); }

    // QtTest calls this before every data row, not just once per slot. The recorder goes in after
    // resetHooks, so it is the hook in force while the row runs.
    void init() {
        OverlayLayer::instance().closeAll();
        m_routes.clear();
        Utils::resetHooks();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
    }
    // Runs after failed rows as well. The overlays are closed while the window they were installed
    // in still exists; only then is the window destroyed together with its content.
    void cleanup() {
        OverlayLayer::instance().closeAll();
        m_window.reset();
    }

    // The gate's confirm opens the login page; its cancel only closes it.
    void loginGate_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirm") << true;
        QTest::newRow("cancel") << false;
    }
    // The routes are compared only after the dialog count has dropped to zero, so a jump made
    // while the dialog closes is counted. Cancel must leave the list empty, and confirm must leave
    // exactly one entry.
    void loginGate() {
        QFETCH(bool, confirm);
        auto* page = new QWidget;
        showWindow(page);
        loginRequiredDialog(page);
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->cancelPill());
        QCOMPARE(dialog->cancelPill()->text(), Utils::txt(QStringLiteral("quxao")));
        QCOMPARE(dialog->confirmPill()->text(), Utils::txt(QStringLiteral("quren")));
        auto* text = dialog->content()->findChild<QLabel*>();
        // findChild searches descendants and not the object itself. When the dialog's content is
        // itself the label, the search finds nothing and the cast picks it up.
        if (!text)
            text = qobject_cast<QLabel*>(dialog->content());
        QVERIFY(text);
        QCOMPARE(text->text(), Utils::txt(QStringLiteral("zcyhcz")));
        if (confirm)
            dialog->confirm();
        else
            dialog->cancel();
        QTRY_COMPARE(OverlayLayer::instance().dialogCount(), 0);
        QCOMPARE(m_routes, confirm ? QStringList{QStringLiteral("/mineloginpage")} : QStringList{});
    }

    // A confirm after the asking page has gone opens nothing.
    void loginGateAfterPageClosed() {
        auto* page = new QWidget;
        // The window gets a different widget as its content, and the asking page becomes a plain
        // child of the window. It can then be deleted alone while the window and the dialog stay
        // up.
        showWindow(new QWidget);
        page->setParent(m_window.get());
        loginRequiredDialog(page);
        DialogOverlay* dialog = OverlayLayer::instance().topDialog();
        QVERIFY(dialog);
        // Deleting a child takes it off its parent's list, so the window will not delete it again.
        // The dialog is still open, and its confirm now runs without the page that asked.
        delete page;
        dialog->confirm();
        QVERIFY(m_routes.isEmpty());
    }

    void inputFilter_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString ld = InputFilter::lettersDigits();
        const QString cjk = InputFilter::lettersDigitsIdeographs();
        const QString mail = InputFilter::emailCharacters();
        QTest::newRow("hyphen, underscore, blank and accented letter dropped")
            << ld << 20 << QStringLiteral("ab-c_d e\u00e9f9") << QStringLiteral("abcdef9");
        QTest::newRow("paste of 25 cut to 20")
            << ld << 20 << QStringLiteral("abcdefghij0123456789KLMNO")
            << QStringLiteral("abcdefghij0123456789");
        // The order of filter and cap shows here. Filtering first gives abcdefg, which is cut to
        // abcdef; cutting the raw text to six first would leave "--a-b-" and so only ab.
        QTest::newRow("dropped characters cost no room")
            << ld << 6 << QStringLiteral("--a-b-c-d-e-f-g") << QStringLiteral("abcdef");
        QTest::newRow("ideographs, letters and digits")
            << cjk << 10 << QStringLiteral("小鱼abc12 3") << QStringLiteral("小鱼abc123");
        QTest::newRow("eleventh character cut")
            << cjk << 10 << QStringLiteral("一二三四五六七八九十百")
            << QStringLiteral("一二三四五六七八九十");
        // U+9FA6 is one past the upper end, U+FF21 is the full-width A, and U+3400 lies below
        // U+4E00 where the main ideograph block starts. Only the plain a remains.
        QTest::newRow("ideograph past U+9FA5 and full-width letters dropped")
            << cjk << 10 << QStringLiteral("\u9FA6\uFF21a\u3400") << QStringLiteral("a");
        // QString stores U+1F600 as two UTF-16 units. Both must go, since a single half left
        // behind would be invalid text.
        QTest::newRow("emoji (a surrogate pair) dropped whole")
            << cjk << 10 << QStringLiteral("a\U0001F600b") << QStringLiteral("ab");
        QTest::newRow("e-mail characters")
            << mail << 30 << QStringLiteral("a.b+c_d'e`f{g}|~@x-y.com 中")
            << QStringLiteral("a.b+c_d'e`f{g}|~@x-y.com");
        QTest::newRow("e-mail drops comma, brackets and colon")
            << mail << 30 << QStringLiteral("a,b(c)d:e<f>@g") << QStringLiteral("abcdef@g");
    }
    void inputFilter() {
        QFETCH(QString, pattern);
        QFETCH(int, cap);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The static function wants the finished expression from characterPattern, while the
        // InputFilter constructor below takes the bare character set. Both routes must give the
        // same result.
        QCOMPARE(InputFilter::apply(typed, InputFilter::characterPattern(pattern), cap), kept);
        // The same through a field, as a paste arrives.
        QLineEdit field;
        new InputFilter(&field, pattern, cap);
        field.insert(typed);
        QCOMPARE(field.text(), kept);
    }

    // Typing into the middle keeps the cursor behind the kept characters.
    void inputFilterCursor() {
        QLineEdit field;
        new InputFilter(&field, InputFilter::lettersDigits(), 20);
        field.setText(QStringLiteral("abcd"));
        field.setCursorPosition(2);
        // Of the three characters only x survives, so the cursor moves from 2 to 3. Counting the
        // typed characters instead would put it at 5, past the end of the kept text.
        field.insert(QStringLiteral("-x_"));
        QCOMPARE(field.text(), QStringLiteral("abxcd"));
        QCOMPARE(field.cursorPosition(), 3);
    }

    // An edit that would pass the cap keeps the field's text: into a full field nothing goes in,
    // into a nearly full one as much as fits, at the cursor; the end is never dropped.
    void inputFilterCap_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("typed into the middle of a full field")
            << 20 << "abcdefghij0123456789" << 5 << "x"
            << "abcdefghij0123456789" << 5;
        QTest::newRow("typed at the end of a full field")
            << 20 << "abcdefghij0123456789" << 20 << "x"
            << "abcdefghij0123456789" << 20;
        // The field holds 18 of 20 characters, so X and Y fit and Z is lost. The cursor goes from
        // 3 to 5, and the old tail stays whole behind it.
        QTest::newRow("pasted into the middle, two of three fit")
            << 20 << "abcdefghij01234567" << 3 << "XYZ"
            << "abcXYdefghij01234567" << 5;
        // Two places are free in "abcd" under a cap of 6. The hyphens use none of them, so X and Y
        // both go in and the cursor moves from 2 to 4.
        QTest::newRow("dropped characters of a paste cost no room") << 6 << "abcd" << 2 << "-X-Y-Z"
                                                                    << "abXYcd" << 4;
        QTest::newRow("ideographs into a full field") << 10 << "一二三四五六七八九十" << 4 << "百"
                                                      << "一二三四五六七八九十" << 4;
    }
    void inputFilterCap() {
        QFETCH(int, cap);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        // The first character of the starting text chooses the filter. A new row therefore needs a
        // non-empty starting text that passes the filter chosen for it, or setText would not leave
        // the field as the row describes.
        const QString pattern = before.at(0).unicode() >= 0x4E00
                                    ? InputFilter::lettersDigitsIdeographs()
                                    : InputFilter::lettersDigits();
        // Password mode masks only what is drawn, and text() still returns the real characters, so
        // the same expectations hold in both modes.
        for (const QLineEdit::EchoMode mode : {QLineEdit::Normal, QLineEdit::Password}) {
            QLineEdit field;
            field.setEchoMode(mode);
            new InputFilter(&field, pattern, cap);
            // setText moves the cursor to the end, so the row's cursor position has to be set
            // afterwards.
            field.setText(before);
            field.setCursorPosition(cursor);
            // size() counts UTF-16 units. One unit is sent as a key press that carries the text,
            // and anything longer goes in as one insertion, like a paste.
            if (typed.size() == 1) {
                // A key of its own, as typed.
                QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, typed, Qt::NoModifier);
            } else {
                field.insert(typed);
            }
            QCOMPARE(field.text(), after);
            QCOMPARE(field.cursorPosition(), cursorAfter);
        }
    }

    void jsonText_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << Json("12 金币") << QStringLiteral("12 金币");
        QTest::newRow("integer") << Json(42) << QStringLiteral("42");
        QTest::newRow("negative integer") << Json(-7) << QStringLiteral("-7");
        // This is the largest unsigned 64-bit value. It does not fit a signed 64-bit integer and a
        // double cannot hold it exactly, so a detour through either would change the digits.
        QTest::newRow("big unsigned")
            << Json(18446744073709551615ull) << QStringLiteral("18446744073709551615");
        // A real keeps its fraction even when it is whole, which sets it apart from the integer 3.
        QTest::newRow("whole real") << Json(3.0) << QStringLiteral("3.0");
        QTest::newRow("negative whole real") << Json(-2.0) << QStringLiteral("-2.0");
        QTest::newRow("real") << Json(12.5) << QStringLiteral("12.5");
        QTest::newRow("real with many digits") << Json(0.1) << QStringLiteral("0.1");
        // A null value gives no text at all, not the word "null".
        QTest::newRow("null") << Json(nullptr) << QString();
        QTest::newRow("true") << Json(true) << QStringLiteral("true");
        QTest::newRow("list") << Json::array({1, "a"}) << QStringLiteral("[1,\"a\"]");
    }
    void jsonText() {
        QFETCH(Json, value);
        QFETCH(QString, text);
        QCOMPARE(Utils::jsonText(value), text);
        // Wraps the value in an object under "k", so the lookup by key must give the same text as
        // the value passed directly.
        QCOMPARE(Utils::jsonText(Json{{"k", value}}, "k"), text);
    }
    // A missing key and a value that is not an object both give an empty text, so callers can ask
    // for a key without checking the shape first.
    void jsonTextAbsent() {
        QCOMPARE(Utils::jsonText(Json::object(), "k"), QString());
        QCOMPARE(Utils::jsonText(Json::array({1}), "k"), QString());
    }

    void readDateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("time");
        const QDateTime local(QDate(2025, 3, 9), QTime(14, 5, 6));
        QTest::newRow("date and time") << QStringLiteral("2025-03-09 14:05:06") << local;
        QTest::newRow("date only")
            << QStringLiteral("2025-03-09") << QDateTime(QDate(2025, 3, 9), QTime(0, 0));
        QTest::newRow("blanks around") << QStringLiteral(" 2025-03-09 14:05:06 ") << local;
        QTest::newRow("T without zone") << QStringLiteral("2025-03-09T14:05:06") << local;
        // Texts that carry a zone name a fixed instant. The expected value is converted to local
        // time, so these rows hold in whatever time zone the machine uses.
        const QDateTime utc(QDate(2025, 3, 9), QTime(14, 5, 6), Qt::UTC);
        QTest::newRow("T with Z") << QStringLiteral("2025-03-09T14:05:06Z") << utc.toLocalTime();
        // 22:05:06.250 at +08:00 is 14:05:06.250 in UTC, which is the base time plus 250 ms.
        QTest::newRow("T with offset and fraction")
            << QStringLiteral("2025-03-09T22:05:06.250+08:00") << utc.addMSecs(250).toLocalTime();
        QTest::newRow("empty date") << QStringLiteral("0000-00-00") << QDateTime();
        QTest::newRow("empty date and time")
            << QStringLiteral("0000-00-00 00:00:00") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("no month 13") << QStringLiteral("2025-13-01") << QDateTime();
        QTest::newRow("words") << QStringLiteral("yesterday") << QDateTime();
    }
    void readDateTime() {
        QFETCH(QString, text);
        QFETCH(QDateTime, time);
        const std::optional<QDateTime> read = Utils::readDateTime(text);
        // An invalid QDateTime in a row means that no value is expected.
        QCOMPARE(read.has_value(), time.isValid());
        if (read) {
            QCOMPARE(*read, time);
            // Comparing two QDateTime values compares instants, so a UTC result would pass the
            // line above. The time spec needs its own check.
            QCOMPARE(read->timeSpec(), Qt::LocalTime);
        }
    }

    // A failed first load closes the page that failed, not the one opened above it, and not a
    // page already closed.
    void failCloseClosesOnlyThisPage_data() {
        QTest::addColumn<bool>("pageAbove");
        QTest::addColumn<bool>("closedBefore");
        QTest::newRow("top page") << false << false;
        QTest::newRow("page under another") << true << false;
        QTest::newRow("closed before the toast ends") << true << true;
    }
    void failCloseClosesOnlyThisPage() {
        QFETCH(bool, pageAbove);
        QFETCH(bool, closedBefore);
        auto* split = new SplitView;
        showWindow(split);
        split->setMainPage(new QWidget);
        split->setSecondary(new QWidget);
        auto* failing = new QWidget;
        split->push(failing);
        // The helper is given a child of the page and not the page itself, so it has to find the
        // page to close from a widget inside it.
        auto* inner = new QWidget(failing);
        QPointer<QWidget> above;
        if (pageAbove) {
            above = new QWidget;
            split->push(above);
        }
        // QPointer turns null once the widget is destroyed, which lets the test see the deletion
        // without touching a dead object.
        QPointer<QWidget> failed(failing);
        Utils::failToastThenClose(inner, QStringLiteral("加载失败"));
        QCOMPARE(ShellTest::Fixture::toastText(), QStringLiteral("加载失败"));
        // The page is closed by hand while the toast is up. The helper's own close then has no
        // page left to act on and must not take the one above.
        if (closedBefore)
            QVERIFY(split->close(failing));
        // With the failing page gone, pageCount is 1 for the split view's own content, or 2 if
        // another page was pushed above it.
        const int pagesLeft = 1 + (pageAbove ? 1 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(split->pageCount(), pagesLeft, 5000);
        QTRY_VERIFY(!failed);
        // Nothing else closes later on.
        QTest::qWait(300);
        QCOMPARE(split->pageCount(), pagesLeft);
        // The pointer was never set in rows without a page above, so one comparison covers both
        // cases: null there, and still alive where a page was pushed.
        QCOMPARE(bool(above), pageAbove);
    }

    void listParams_data() {
        QTest::addColumn<ListConfig>("config");
        QTest::addColumn<int>("page");
        QTest::addColumn<Json>("params");
        QTest::newRow("limit 15") << ListConfig{} << 1 << Json{{"page", 1}, {"limit", 15}};
        QTest::newRow("limit 10, page 3")
            << ListConfig{.limit = 10} << 3 << Json{{"page", 3}, {"limit", 10}};
        QTest::newRow("no limit") << ListConfig{.limit = std::nullopt} << 2 << Json{{"page", 2}};
        QTest::newRow("cursor lastIx") << ListConfig{.cursorKey = "lastIx"} << 1
                                       << Json{{"page", 1}, {"limit", 15}, {"lastIx", ""}};
    }
    void listParams() {
        QFETCH(ListConfig, config);
        QFETCH(int, page);
        QFETCH(Json, params);
        ListController controller(config, {});
        // Comparing the dumped text also checks number types: 1 and 1.0 are equal as JSON numbers
        // but are written differently.
        QCOMPARE(controller.params(page).dump(), params.dump());
    }

    void listReplies_data() {
        QTest::addColumn<ListConfig>("config");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("end"); // -1 unset, 0 false, 1 true
        const Json two = Json{{"status", 1}, {"data", {{"list", {1, 2}}}}};
        const Json refusedWithData = Json{{"status", 0}, {"data", {{"list", {1}}}}};
        const Json noData = Json{{"status", 1}, {"data", nullptr}};
        // Json::array() is needed because empty braces would not produce an array.
        const Json empty = Json{{"status", 1}, {"data", {{"list", Json::array()}}}};
        const Json bare = Json{{"status", 1}, {"data", {5, 6, 7}}};
        QTest::newRow("a page") << ListConfig{} << two << true << 2 << -1;
        // By default the presence of data decides, so status 0 with one row is still a page. The
        // next row sends the same reply under SuccessOnly and gets a failure with no rows.
        QTest::newRow("any status with data is a page")
            << ListConfig{} << refusedWithData << true << 1 << -1;
        QTest::newRow("status 1 only refuses it")
            << ListConfig{.accept = ListConfig::Accept::SuccessOnly} << refusedWithData << false
            << 0 << -1;
        QTest::newRow("no data is a failure") << ListConfig{} << noData << false << 0 << -1;
        QTest::newRow("an empty page under the default rule")
            << ListConfig{} << empty << true << 0 << -1;
        // The same empty reply as in the row above, but the end is now explicitly false instead of
        // unset, so an empty page does not finish the list.
        QTest::newRow("a list without end")
            << ListConfig{.emptyPageEnds = false} << empty << true << 0 << 0;
        QTest::newRow("data as the list") << ListConfig{.rowsKey = ""} << bare << true << 3 << -1;
        QTest::newRow("a map where the list is wanted")
            << ListConfig{.rowsKey = ""} << two << false << 0 << -1;
    }
    void listReplies() {
        QFETCH(ListConfig, config);
        QFETCH(Json, reply);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        QFETCH(int, end);
        ListController controller(config, {});
        // take is called on a parsed reply directly, so the rules are checked without any request;
        // the controller gets an empty request function.
        const PagedList::Page page = controller.take(RawResponseModel::fromJson(reply));
        QCOMPARE(page.ok, ok);
        QCOMPARE(int(page.rows.size()), rows);
        QCOMPARE(page.end.has_value() ? int(*page.end) : -1, end);
    }

    // The cursor of each reply goes out with the next request, also with a refresh to page 1.
    void listCursorFollowsReplies() {
        QList<Json> sent;
        int round = 0;
        ListController controller(
            {.cursorKey = "last_ix"}, [&](const Json& params, QObject* context, RawDone done) {
                sent << params;
                // The reply is built before round goes up, so the first one carries row 0 and ix0,
                // the second row 1 and ix1, the third row 2 and ix2.
                const Json reply{
                    {"status", 1},
                    {"data", {{"list", {round}}, {"last_ix", "ix" + std::to_string(round)}}}};
                ++round;
                // Replies arrive on a later turn of the event loop, which is why each step waits
                // for its flag before the next starts. Qt drops the queued call if the context
                // object is destroyed first.
                QMetaObject::invokeMethod(
                    context, [done, reply] { done(RawResponseModel::fromJson(reply)); },
                    Qt::QueuedConnection);
            });
        bool loaded = false;
        controller.list()->load([&](bool) { loaded = true; });
        QTRY_VERIFY(loaded);
        bool more = false;
        controller.list()->loadMore([&](bool) { more = true; });
        QTRY_VERIFY(more);
        bool refreshed = false;
        controller.list()->refresh([&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].dump(), Json({{"page", 1}, {"limit", 15}, {"last_ix", ""}}).dump());
        QCOMPARE(sent[1].dump(), Json({{"page", 2}, {"limit", 15}, {"last_ix", "ix0"}}).dump());
        QCOMPARE(sent[2].dump(), Json({{"page", 1}, {"limit", 15}, {"last_ix", "ix1"}}).dump());
        // Two pages of one row each were loaded, and the refresh replaced both with its single
        // row.
        QCOMPARE(controller.list()->model()->rowCount(), 1);
    }

    // The retry after a failed refresh over shown rows refreshes again: asking the number of the
    // last shown page would append that page a second time.
    void retryAfterFailedRefreshAsksTheFirstPage() {
        QList<Json> sent;
        QList<RawDone> waiting;
        // The callbacks are kept in the order sent, so waiting[i] answers sent[i] and the test
        // decides when, and in which order, each request completes.
        ListController controller({}, [&](const Json& params, QObject*, RawDone done) {
            sent << params;
            waiting << done;
        });
        // Builds a page of 15 rows, as many as the default limit asks for.
        auto rows = [](int from) {
            Json list = Json::array();
            for (int i = from; i < from + 15; ++i)
                list.push_back(i);
            return RawResponseModel::fromJson(Json{{"status", 1}, {"data", {{"list", list}}}});
        };
        controller.list()->load();
        waiting[0](rows(0));
        controller.list()->loadMore();
        waiting[1](rows(15));
        controller.list()->refresh();
        // An empty optional stands for a request that got no reply. The 30 rows already shown must
        // stay, with the error flag set beside them.
        waiting[2](std::nullopt);
        QVERIFY(controller.list()->hasNetError());
        QCOMPARE(controller.list()->model()->rowCount(), 30);
        controller.list()->retry();
        QCOMPARE(sent.size(), 4);
        // The fallback 0 makes a request without a page number fail the check.
        QCOMPARE(sent[3].value("page", 0), 1);
        waiting[3](rows(100));
        // Page 1 replaces the 30 old rows, leaving 15. The page count starts over as well, so the
        // next loadMore asks for page 2 and not 3.
        QCOMPARE(controller.list()->model()->rowCount(), 15);
        controller.list()->loadMore();
        QCOMPARE(sent[4].value("page", 0), 2);
    }

    // A page of the list as it was before a refresh moves neither the rows nor the cursor: the
    // page after the refreshed one carries the cursor of the refresh's reply.
    void staleReplyLeavesTheCursor() {
        QList<Json> sent;
        QList<RawDone> waiting;
        ListController controller({.cursorKey = "last_ix"},
                                  [&](const Json& params, QObject*, RawDone done) {
                                      sent << params;
                                      waiting << done;
                                  });
        auto answer = [&](int i, const char* ix) {
            waiting[i](RawResponseModel::fromJson(
                Json{{"status", 1}, {"data", {{"list", {i}}, {"last_ix", ix}}}}));
        };
        controller.list()->load();
        answer(0, "first");
        controller.list()->loadMore();
        controller.list()->refresh();
        // The refresh is sent although page 2 is still unanswered, so both requests are open at
        // once.
        QCOMPARE(waiting.size(), 3);
        // The refresh is answered before the older page request. If the late reply were accepted,
        // the cursor would become "stale" and the model would hold two rows.
        answer(2, "refreshed");
        answer(1, "stale");
        QCOMPARE(controller.cursor(), Json("refreshed"));
        QCOMPARE(controller.list()->model()->rowCount(), 1);
        controller.list()->loadMore();
        // A fourth request goes out, so the ignored reply has not left the list waiting.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[3].value("last_ix", ""), "refreshed");
        QCOMPARE(sent[3].value("page", 0), 2);
    }
};

// Supplies main with the application object that the widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMineShared)
#include "test_mine_shared.moc"
