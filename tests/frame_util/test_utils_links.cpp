/*
 * Checks how addresses and routes are opened and which picture address is picked from a JSON item.
 * HookDoubles stands in for the app's hooks and records opened addresses, toasts, reports and an
 * ordered list of events, which the tests compare with what they expect. Fresh doubles go in
 * before each test row, so nothing recorded by one row reaches the next. The text table has to be
 * loaded first, because the expected toasts are looked up with Utils::txt.
 */
#include "hook_doubles.h"
#include "text/text_table.h"
#include "util/utils_links.h"

#include <QTest>
#include <QWidget>

class TestUtilsLinks : public QObject {
    Q_OBJECT

    HookDoubles doubles;

private slots:
    void initTestCase() { QVERIFY(Utils::loadJSON()); }
    // The assignment runs before install, so it empties the records and also undoes a changed
    // setting such as openerAccepts = false.
    void init() { doubles = HookDoubles(), doubles.install(); }
    // The hooks are global, so they are put back before the test object, and doubles with it, is
    // destroyed.
    void cleanupTestCase() { Utils::resetHooks(); }

    // An empty "opened" column means the address is refused: nothing reaches the opener and a
    // toast is shown instead.
    void openURLOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.com/a?b=1#c"
                               << "https://example.com/a?b=1#c";
        QTest::newRow("http") << "http://example.com"
                              << "http://example.com";
        // QUrl writes the scheme in small letters, so that is the form expected.
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/x"
                                            << "https://example.com/x";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("relative text") << "mine/page?x=1"
                                       << "";
        QTest::newRow("relative path") << "../../etc/passwd"
                                       << "";
        QTest::newRow("scheme-relative") << "//example.com/x"
                                         << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("custom scheme") << "orvane-app://open?x=1"
                                       << "";
        QTest::newRow("mailto") << "mailto:someone@example.com"
                                << "";
        // The scheme alone is not enough; an address without a host is refused too.
        QTest::newRow("no host") << "https:///path"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Each row checks both records, so an address that is opened and also raises a toast fails.
    void openURLOpensOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        Utils::openURL(url);
        if (opened.isEmpty()) {
            QVERIFY(doubles.opened.isEmpty());
            QCOMPARE(doubles.toasts, QStringList{Utils::txt("wzcw")});
        } else {
            QCOMPARE(doubles.opened, QList<QUrl>{QUrl(opened)});
            QVERIFY(doubles.toasts.isEmpty());
        }
    }

    // The address is valid and is handed over once; when the opener then says no, the user sees
    // the same toast as for a refused address.
    void openURLRefusedBySystemShowsToast() {
        doubles.openerAccepts = false;
        Utils::openURL("https://example.com");
        QCOMPARE(doubles.opened.size(), 1);
        QCOMPARE(doubles.toasts, QStringList{Utils::txt("wzcw")});
    }

    void openRoute_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("events");

        // The item's text has one %1 place. QString::arg does not scan what it inserts, so escapes
        // such as %20 in the target arrive unchanged.
        const QString route = R"({"redirect_type": 1, "url_str": "%1"})";
        QTest::newRow("pairs in order, decoded") << route.arg("homelabelpage??id=12&title=a%20b")
                                                 << QStringList{"route /homelabelpage/12/a b"};
        QTest::newRow("name and ?? only")
            << route.arg("homelabelpage??") << QStringList{"route /homelabelpage"};
        QTest::newRow("name alone")
            << route.arg("homesearchpage") << QStringList{"route /homesearchpage"};
        // For "web" the value is not decoded, so the slashes of the address cannot split it into
        // several segments.
        QTest::newRow("web keeps the address encoded")
            << route.arg("web??url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1")
            << QStringList{"route /web/https%3A%2F%2Fexample.com%2Fa%3Fb%3D1"};
        QTest::newRow("web without address")
            << route.arg("web??url=") << QStringList{"route /web/"};
        // Decoding comes before the route is put together, so a%2Fb turns into two segments.
        QTest::newRow("decoded slash splits further")
            << route.arg("homecontentdetailpage??id=a%2Fb")
            << QStringList{"route /homecontentdetailpage/a/b"};
        // An empty value keeps its segment, which gives the double slash; without it the 7 would
        // move into the first place.
        QTest::newRow("empty value")
            << route.arg("minevrecordpage??type=&x=7") << QStringList{"route /minevrecordpage//7"};
        // "id=1=2" is cut at each "=", and what stands between the first two is the value.
        QTest::newRow("value keeps what is before its =")
            << route.arg("homeseriespage??id=1=2") << QStringList{"route /homeseriespage/1"};
        // The later a=3 replaces the value 1 but stays in the place of the first "a", before b.
        QTest::newRow("repeated key keeps its place")
            << route.arg("p??a=1&b=2&a=3") << QStringList{"route /p/3/2"};
        QTest::newRow("utf-8 value")
            << route.arg("homelabelpage??mid=5&name=%E4%B8%AD%E6%96%87")
            << QStringList{QString::fromUtf8("route /homelabelpage/5/中文")};
        QTest::newRow("plus is not a blank")
            << route.arg("p??q=a+b") << QStringList{"route /p/a+b"};
        // One piece without "=" stops the whole route, and no toast is shown either.
        QTest::newRow("pair without value opens nothing") << route.arg("p??a=1&b") << QStringList{};
        QTest::newRow("trailing & opens nothing") << route.arg("p??a=1&") << QStringList{};

        QTest::newRow("browser, trimmed")
            << R"({"redirect_type": 2, "url_str": "  https://example.com/x \n"})"
            << QStringList{"open https://example.com/x"};
        QTest::newRow("browser without redirect type")
            << R"({"url_str": "https://example.com/"})" << QStringList{"open https://example.com/"};
        // Only the number 1 makes a route; the text "1" sends the target to the browser.
        QTest::newRow("redirect type as text is not a route")
            << R"({"redirect_type": "1", "url_str": "https://example.com/"})"
            << QStringList{"open https://example.com/"};
        QTest::newRow("browser refuses a file")
            << R"({"redirect_type": 2, "url_str": "file:///etc/passwd"})"
            << QStringList{"toast " + Utils::txt("wzcw")};
        QTest::newRow("browser refuses a route name")
            << R"({"redirect_type": 0, "url_str": "homelabelpage??id=1"})"
            << QStringList{"toast " + Utils::txt("wzcw")};

        QTest::newRow("reported first")
            << R"({"redirect_type": 1, "url_str": "homeplotpage??id=3",)"
               R"( "report_id": 41, "report_type": 2})"
            << QStringList{"report", "route /homeplotpage/3"};
        QTest::newRow("reported before the browser")
            << R"({"redirect_type": 2, "url_str": "https://example.com",)"
               R"( "report_id": 41, "report_type": 2})"
            << QStringList{"report", "open https://example.com"};
        // The report goes out before the target is taken apart, so a target that turns out
        // unusable is reported all the same.
        QTest::newRow("reported even when nothing opens")
            << R"({"redirect_type": 1, "url_str": "p??a", "report_id": 1, "report_type": 1})"
            << QStringList{"report"};
        QTest::newRow("no report without type")
            << R"({"redirect_type": 1, "url_str": "p", "report_id": 41})"
            << QStringList{"route /p"};
        // A null id counts as a missing one, so no report is sent, but the route still opens.
        QTest::newRow("no report with null id")
            << R"({"redirect_type": 1, "url_str": "p", "report_id": null, "report_type": 2})"
            << QStringList{"route /p"};

        // An empty target ends the call before the report, even though both report fields are
        // there.
        QTest::newRow("empty target does nothing")
            << R"({"redirect_type": 1, "url_str": "", "report_id": 1, "report_type": 1})"
            << QStringList{};
        QTest::newRow("missing target does nothing")
            << R"({"redirect_type": 1, "report_id": 1, "report_type": 1})" << QStringList{};
        QTest::newRow("absent item") << "null" << QStringList{};
    }
    void openRoute() {
        QFETCH(QString, item);
        QFETCH(QStringList, events);
        QWidget context;
        Utils::openRoute(&context, Json::parse(item.toStdString()));
        QCOMPARE(doubles.events, events);
    }

    // The values are passed on with their JSON types: the id stays the text "41" and the type the
    // number 2. No context widget is needed for the browser.
    void openRouteReportsTheItemsValues() {
        Utils::openRoute(nullptr, Json::parse(R"({"url_str": "https://example.com",)"
                                              R"( "report_id": "41", "report_type": 2})"));
        QCOMPARE(doubles.reports.size(), 1);
        QVERIFY(doubles.reports[0].first == Json("41"));
        QVERIFY(doubles.reports[0].second == Json(2));
    }

    // The array is the expected order of preference. The first round offers all 16 keys and each
    // later one drops the front key, so the last round has only "url" left.
    void getPICURLOrder() {
        const char* keys[] = {"cover_url",
                              "media_url",
                              "img_url",
                              "resource_url",
                              "thumb_horizontal",
                              "thumb_vertical",
                              "cover_thumb_horizontal",
                              "cover_thumb_vertical",
                              "cover_vertical",
                              "cover_horizontal",
                              "thumb_horizontal_url",
                              "cover",
                              "thumb",
                              "thumb_vertical_url",
                              "img",
                              "url"};
        // Items with the keys from the i-th on, written in reverse so that the map's own order
        // cannot be what decides.
        for (int first = 0; first < int(std::size(keys)); ++first) {
            Json item = Json::object();
            // The value repeats its key, so a wrong choice shows in the failure message which key
            // was taken.
            for (int i = int(std::size(keys)) - 1; i >= first; --i)
                item[keys[i]] = std::string("p/") + keys[i];
            QCOMPARE(Utils::getPICURL(item), QString("p/") + keys[first]);
        }
    }

    // A key whose value is empty, null or not text is passed over and the search goes on. An item
    // that is not a map gives an empty text instead of an exception.
    void getPICURLSkips_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty first key") << R"({"cover_url": "", "img_url": "i.png"})"
                                         << "i.png";
        QTest::newRow("null key") << R"({"cover_url": null, "thumb": "t.png"})"
                                  << "t.png";
        QTest::newRow("not a text") << R"({"cover_url": 5, "img": "g.png"})"
                                    << "g.png";
        QTest::newRow("url last") << R"({"cover": "", "url": "u.png"})"
                                  << "u.png";
        QTest::newRow("empty url") << R"({"url": ""})"
                                   << "";
        QTest::newRow("nothing") << R"({"title": "x"})"
                                 << "";
        QTest::newRow("not a map") << "[1, 2]"
                                   << "";
        QTest::newRow("null") << "null"
                              << "";
    }
    void getPICURLSkips() {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        QCOMPARE(Utils::getPICURL(Json::parse(item.toStdString())), expected);
    }
};

// The full application object is needed because openRoute builds a QWidget.
QTEST_MAIN(TestUtilsLinks)
#include "test_utils_links.moc"
