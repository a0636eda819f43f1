// The demo content that lets every screen and rule be seen in the demo, over real TLS: the
// editors' preview of every markup kind, uploads as large as the toolbar takes, new posts' card
// texts, club prices, the showcase of fixed reading content reached from the screens, demo
// comments with quotes, pictures and videos, the detail notices, the personal centre's adverts,
// the history's cursor, the version-notice switch and the counts of the reader's own posts.
#include "build_settings.h"
#include "core/community_routes.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/reading_routes.h"
#include "core/series_routes.h"
#include "core/upload_routes.h"
#include "standin_client.h"

#include <QString>
#include <QtTest>

#include <set>

using namespace StandinClient;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Bridges std::string and the QByteArray that EncDecrypt::md5 works on. The video upload needs it
// twice, for the form's signature and for the file name.
std::string md5(const std::string& s) {
    return EncDecrypt::md5(QByteArray::fromStdString(s)).toStdString();
}

// A version as the client compares them: its digits read as one number.
long long versionNumber(const std::string& version) {
    // The dots are skipped and the digits run together, so "1.4.0" reads as 140, "1.5.0" as 150
    // and "2.10.0" as 2100.
    std::string digits;
    for (char ch : version)
        if (ch >= '0' && ch <= '9')
            digits += ch;
    // Text without a digit counts as version 0, because std::stoll throws on an empty string.
    return digits.empty() ? 0 : std::stoll(digits);
}

} // namespace

// All tests talk to one server, which is started once, and Qt Test runs the slots in the order
// they are declared here. What a test changes on the server (a new post, club prices, the version
// switch) is still there for the tests after it.
class StandinShowcaseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void previewRendersEveryKind_data();
    void previewRendersEveryKind();
    void previewKeepsTypedTextAsText();
    void newPostCardTextEndsOnACharacter();
    void clubPricesOfNineDigits();
    void videoUploadTakesWhatTheToolbarTakes();

    void showcaseIsReachedFromTheScreens();
    void showcaseBuyersLogIn();
    void demoCommentsQuoteShowPicturesAndVideo();
    void noticesOfEachKind();
    void historyPagesByItsCursor();

    void centreAdvertsOpenTheEditorsAndGroups();
    void priceDialogUser();
    void versionNoticeSwitch();
    void newerVersion_data();
    void newerVersion();
    void ownPostCountsAreTheLists();

private:
    // Opens a session straight in the server's user store, with no password, and returns the token
    // that callEnvelope sends along.
    std::string login(long long uid) { return m_server->users().startSession(uid); }
    // Unwraps a reply to its "data" part. Any reply whose status is not 1 becomes a null Json, so
    // callers notice a refused call by checking the type of what they get. A uid of 0 sends an
    // empty token; any other uid opens a new session for each call.
    Json data(const std::string& path, const Json& params, long long uid = 0) {
        const Json e = callEnvelope(*m_server, path, params, uid ? login(uid) : "");
        // The type is tested first because reading a key from a const Json that is not an object
        // throws.
        return e.is_object() && e["status"] == 1 ? e["data"] : Json();
    }

    // Created in initTestCase and kept until the test object goes, so every slot after that one
    // may use it without a check.
    std::unique_ptr<StandinServer> m_server;
};

// When a check fails here, Qt Test runs none of the other slots, so they can count on a running
// server that has its content loaded.
void StandinShowcaseTest::initTestCase() {
    m_server = std::make_unique<StandinServer>(StandinServer::Options{.lines = 1});
    std::string error;
    QVERIFY2(m_server->start(&error), error.c_str());
    QVERIFY(m_server->content());
}

void StandinShowcaseTest::previewRendersEveryKind_data() {
    // The names and types of both columns must match the QFETCH lines of the test that reads them.
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");
    const QString img = "https://127.0.0.1/img/a.jpg";
    QTest::newRow("bold") << "**b**"
                          << "<strong>b</strong>";
    QTest::newRow("italic") << "*i*"
                            << "<em>i</em>";
    QTest::newRow("strike-through") << "~~s~~"
                                    << "<del>s</del>";
    // The order of nesting is fixed: em outside, strong within it and del innermost.
    QTest::newRow("all three") << "***~~x~~***"
                               << "<em><strong><del>x</del></strong></em>";
    // The ampersand of the address has to come back as &amp; inside the attribute, while the typed
    // text holds it bare.
    QTest::newRow("link") << "[t](https://www.orvane.net/a?b=1&c=2)"
                          << "<a href=\"https://www.orvane.net/a?b=1&amp;c=2\">t</a>";
    // One row for each heading level: level 3 types "### h" and expects "<h3>h</h3>".
    for (int level = 1; level <= 6; ++level)
        QTest::newRow(qPrintable(QString("title%1").arg(level)))
            << QString(level, '#') + " h" << QString("<h%1>h</h%1>").arg(level);
    QTest::newRow("numbered list") << "1. one\n2. two"
                                   << "<ol><li>one</li><li>two</li></ol>";
    QTest::newRow("bulleted list") << "- one\n- two"
                                   << "<ul><li>one</li><li>two</li></ul>";
    // Four spaces make one level. The inner list has to sit inside the li of its parent, which
    // closes only after it.
    QTest::newRow("nested list") << "- a\n    - b\n        - c\n- d"
                                 << "<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li>"
                                    "<li>d</li></ul>";
    // Check boxes come back as the characters ☐ and ☑ within a plain list, and markup after the
    // box is still rendered.
    QTest::newRow("check boxes") << "- [ ] a\n- [x] *b*"
                                 << "<ul><li>☐ a</li><li>☑ <em>b</em></li></ul>";
    // Three backticks that open and close on the same line give a pre block, unlike the single
    // backticks of the inline code row.
    QTest::newRow("code on its line") << "```x = 1```"
                                      << "<pre><code>x = 1</code></pre>";
    // Text right after the opening backticks belongs to the code and is not taken as a language
    // name, so "a" must survive. The asterisks inside stay as typed.
    QTest::newRow("code over lines") << "```a\n**b**```"
                                     << "<pre><code>a\n**b**</code></pre>";
    // The line breaks next to the two fences are not part of the code, and angle brackets are
    // escaped.
    QTest::newRow("fenced code") << "```\n<b>\n```"
                                 << "<pre><code>&lt;b&gt;</code></pre>";
    QTest::newRow("inline code") << "a `**b**` c"
                                 << "<p>a <code>**b**</code> c</p>";
    // Each quoted line becomes a paragraph of its own instead of being joined to the one before.
    QTest::newRow("block quote") << "> one\n> **two**"
                                 << "<blockquote><p>one</p><p><strong>two</strong></p>"
                                    "</blockquote>";
    QTest::newRow("separator") << "\n----------\nx"
                               << "<hr><p>x</p>";
    // The row of dashes only marks the line above it as the header and leaves no row behind. The
    // cells need no outer bars.
    QTest::newRow("table") << "h1 | h2\n---|---\na | b"
                           << "<table><tr><th>h1</th><th>h2</th></tr><tr><td>a</td><td>b</td>"
                              "</tr></table>";
    QTest::newRow("image") << "![a.png](" + img + ")\n"
                           << "<img src=\"" + img + "\" alt=\"a.png\">";
    // The address is typed before the picture but comes back after it. The comparison is by text,
    // so the order of the attributes matters.
    QTest::newRow("video") << "[dplayer url=\"https://127.0.0.1/v.mp4\" pic=\"" + img + "\" /]\n"
                           << "<video pic=\"" + img + "\" src=\"https://127.0.0.1/v.mp4\">";
}

// What every toolbar command writes comes back as its HTML element.
void StandinShowcaseTest::previewRendersEveryKind() {
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    // Tags and title are empty so that the reply holds only what the body gives.
    const Json out = data("/api/usercontents/preview",
                          {{"tags", ""}, {"body", markdown.toStdString()}, {"title", ""}}, 1002);
    // A refused call arrives here as null, and the dump shows that in the failure message.
    QVERIFY2(out.is_string(), out.dump().c_str());
    // The expected HTML only has to occur somewhere in the reply, so elements wrapped around it do
    // not fail a row.
    QVERIFY2(contains(out.get<std::string>(), html.toStdString()), out.get<std::string>().c_str());
}

// Markup typed as text, and addresses that are not the web's or the upload servers', stay text.
void StandinShowcaseTest::previewKeepsTypedTextAsText() {
    // Four pieces in one body: a script tag, a link and an image with schemes that must not become
    // elements, and a video whose address is a bare stored path.
    const std::string body = "<script>x</script>\n[a](javascript:alert(1))\n![p](file:///etc/pw)\n"
                             "[dplayer url=\"/upload/mp4/v.mp4\" pic=\"" +
                             m_server->filesUrl() + "/img/c.jpg\" /]";
    const Json out =
        data("/api/usercontents/preview", {{"tags", ""}, {"body", body}, {"title", "<i>"}}, 1002);
    QVERIFY(out.is_string());
    const std::string html = out.get<std::string>();
    // The title is rendered as an h2 above or beside the body, and its markup is escaped just as
    // the body's is.
    QVERIFY2(contains(html, "<h2>&lt;i&gt;</h2>"), html.c_str());
    QVERIFY2(contains(html, "&lt;script&gt;x&lt;/script&gt;"), html.c_str());
    // Only the finished tag is ruled out here and for the image below. The typed address itself
    // may remain in the reply as readable text.
    QVERIFY(!contains(html, "<a href=\"javascript"));
    QVERIFY(!contains(html, "<img src=\"file"));
    // A stored path of the upload servers is theirs.
    QVERIFY2(contains(html, "src=\"" + m_server->filesUrl() + "/upload/mp4/v.mp4\""), html.c_str());
}

// A new post's card text is cut after its 120th character, not inside a character's bytes.
void StandinShowcaseTest::newPostCardTextEndsOnACharacter() {
    // A text within the limit comes back whole, and a longer one is cut with nothing added, such
    // as an ellipsis.
    QCOMPARE(CommunityRoutes::summary("short"), std::string("short"));
    QCOMPARE(CommunityRoutes::summary(std::string(200, 'a')), std::string(120, 'a'));
    // One single-byte letter, then 130 characters that take four and three bytes in turn. The
    // first 120 characters fill 1 + 60*4 + 59*3 = 418 bytes, while a cut at 120 bytes would keep
    // only 35 characters and fail the length check below.
    std::string body = "a";
    for (int i = 0; i < 130; ++i)
        body += i % 2 ? "好" : "😀";
    const std::string token = login(1001);
    const Json e = callEnvelope(
        *m_server, "/api/community/create_post",
        {{"topic_id", "101"}, {"title", "长帖"}, {"content", body}, {"is_subscribe", 0}}, token);
    QCOMPARE(e["status"], Json(1));
    const Json mine =
        callEnvelope(*m_server, "/api/community/list_my_new",
                     {{"cate", "wait"}, {"is_subscribe", 0}, {"page", 1}}, token)["data"]["list"];
    // Stays empty unless the new post is found by its id on the first page of the "wait" list, so
    // the check after the loop also proves that the post is listed there.
    QString card;
    for (const Json& p : mine)
        if (p["id"] == e["data"]["id"])
            card = QString::fromStdString(p["content_word"].get<std::string>());
    QVERIFY(!card.isEmpty());
    // QString puts U+FFFD in place of bytes that are not valid UTF-8, so a character cut in half
    // would show up as one.
    QVERIFY2(!card.contains(QChar(0xFFFD)), qPrintable(card));
    // Counted in code points. QString::size() would count each emoji twice and give 180 for these
    // 120 characters.
    QCOMPARE(card.toUcs4().size(), qsizetype(CommunityRoutes::kSummaryLength));
    QVERIFY(QString::fromStdString(body).startsWith(card));
}

// Prices go in as strings and come back from userInfo as numbers. Nine digits are accepted; ten
// digits and zero are refused.
void StandinShowcaseTest::clubPricesOfNineDigits() {
    const std::string token = login(1002);
    // Quarter and year stay valid in every call, so the month alone decides the answer.
    const auto set = [&](const std::string& month) {
        return callEnvelope(*m_server, "/api/postclub/create_club",
                            {{"month", month}, {"quarter", "88"}, {"year", "999999999"}}, token);
    };
    Json e = set("123456789");
    QCOMPARE(e["status"], Json(1));
    const Json me = callEnvelope(*m_server, "/api/user/userInfo", Json::object(), token)["data"];
    QCOMPARE(me["post_club_month"], Json(123456789));
    QCOMPARE(me["post_club_year"], Json(999999999));
    QCOMPARE(set("1234567890")["status"], Json(0));
    QCOMPARE(set("0")["status"], Json(0));
}

// A video past the old 64 MiB is taken, up to the 500 MiB the toolbar lets through.
void StandinShowcaseTest::videoUploadTakesWhatTheToolbarTakes() {
    QCOMPARE(UploadRoutes::kMaxVideoBytes, size_t(500) << 20);
    // The signing key comes from the server's own config fixture by way of usedKey, so the test
    // signs with the key that the fixture gives out.
    const std::string key = UploadRoutes::usedKey(
        m_server->fixtures().get("config")["config"]["upload_mp4_key"].get<std::string>());
    // The same string goes into the timestamp field, the signature and the file name. Changing it
    // in one place only would break the signature.
    const std::string ts = "1765843200999";
    // That is 65 * 1048576 + 17 = 68157457 bytes. The odd 17 bytes make a loss at the end show up
    // when the sizes are compared.
    std::string video((size_t(65) << 20) + 17, 'v');
    auto c = client(*m_server, filesPort(*m_server));
    // Sending and storing this much over TLS can leave the connection waiting, so both directions
    // get 60 seconds.
    c->set_write_timeout(60, 0);
    c->set_read_timeout(60, 0);
    const auto res =
        c->Post(UploadRoutes::kVideoPath,
                httplib::MultipartFormDataItems{{"timestamp", ts, "", ""},
                                                {"uuid", BuildSettings::videoUploadId, "", ""},
                                                {"sign", md5(ts + key), "", ""},
                                                {"video", video, md5(ts) + ".mp4", "video/mp4"}});
    QVERIFY(res);
    const Json reply = Json::parse(res->body, nullptr, false);
    QCOMPARE(reply["code"], Json(1));
    // The reply's msg goes to get() unchanged, so it has to be a path on the server and not a full
    // address.
    const Answer served = get(*m_server, reply["msg"].get<std::string>());
    QCOMPARE(served.body.size(), video.size());
}

// The label page of a hot tag (its name holds "/" and "%") and a home banner lead to the fixed
// reading content: each of its cards opens a page that answers.
void StandinShowcaseTest::showcaseIsReachedFromTheScreens() {
    const Json options = data("/api/contents/search_options", {{"limit", 20}});
    // Stays null when no hot tag has the showcase's mid, which the check after the loop catches.
    Json tag;
    for (const Json& t : options["hot_tags"])
        if (t["mid"] == DemoContent::kShowcaseTag)
            tag = t;
    QVERIFY(tag.is_object());
    const std::string name = tag["name"];
    QVERIFY(contains(name, "/") && contains(name, "%"));
    bool banner = false;
    const Json home = data("/api/contents/list_contents", {{"mid", 1}, {"page", 1}});
    for (const Json& b : home["banner"])
        banner = banner || contains(b["url_str"].get<std::string>(), "homelabelpage??id=199&");
    QVERIFY(banner);

    // After a refused call this is null, the loop runs zero times and the comparison of the ids
    // fails.
    const Json cards = data("/api/contents/list_contents_tag",
                            {{"mid", DemoContent::kShowcaseTag}, {"page", 1}})["list"];
    std::set<long long> ids;
    for (const Json& card : cards) {
        const long long cid = card["cid"];
        ids.insert(cid);
        QVERIFY(card["title"].is_string() && card["author"].is_object() &&
                card["fields"].is_array());
        const std::string type = card["type"];
        // The card's type picks the page to ask for: "post" the article, "skits" its own page, and
        // any other type bigEvent. All three take the same cid.
        const Json answer = type == "post"    ? data("/api/contents/detail_content", {{"cid", cid}})
                            : type == "skits" ? data("/api/contents/skits", {{"cid", cid}})
                                              : data("/api/contents/bigEvent", {{"cid", cid}});
        QVERIFY2(answer.is_object(), std::to_string(cid).c_str());
        // The card holds the full address of its cover, while get() wants a path, so the server's
        // own prefix is cut off first.
        const Answer cover = get(
            *m_server,
            card["fields"][0]["str_value"].get<std::string>().substr(m_server->filesUrl().size()));
        QCOMPARE(cover.status, 200);
    }
    // The whole set must match: a showcase page that is added or taken away needs its constant
    // changed here too. Neither the order of the cards nor a repeated one matters.
    QCOMPARE(ids, (std::set<long long>{ReadingRoutes::kArticle, ReadingRoutes::kLongArticle,
                                       SeriesRoutes::kSeries, SeriesRoutes::kSeriesBought,
                                       SeriesRoutes::kSeriesEmpty, SeriesRoutes::kSeriesNoList,
                                       SeriesRoutes::kPlot, SeriesRoutes::kPlotEmpty,
                                       SeriesRoutes::kPlotBare}));
    // The showcase has to fit on page 1, so that the set above is complete.
    QVERIFY(data("/api/contents/list_contents_tag",
                 {{"mid", DemoContent::kShowcaseTag}, {"page", 2}})["list"]
                .empty());
}

// Here the log-in's data is the session token itself, and userInfo then tells whose it is. The uid
// must lie between kBuyer and kPlainBuyer, both included.
void StandinShowcaseTest::showcaseBuyersLogIn() {
    for (const char* name : {"series_buyer", "seriesshort", "series_plain"}) {
        const Json e = callEnvelope(*m_server, "/api/account/loginByPassword",
                                    {{"username", name}, {"password", DemoContent::kDemoPassword}});
        QVERIFY2(e["status"] == 1, name);
        const Json me = callEnvelope(*m_server, "/api/user/userInfo", Json::object(),
                                     e["data"].get<std::string>())["data"];
        QVERIFY(me["uid"].get<long long>() >= SeriesRoutes::kBuyer &&
                me["uid"].get<long long>() <= SeriesRoutes::kPlainBuyer);
    }
}

void StandinShowcaseTest::demoCommentsQuoteShowPicturesAndVideo() {
    // An article comment quoting another.
    bool quoted = false;
    const Json article =
        data("/api/contents/list_comments_v1", {{"cid", 10001}, {"page", 1}, {"last_ix", ""}});
    // An article's quote carries text, nickname and aff, while the quote of a post comment below
    // carries its words under "comment".
    for (const Json& k : article["list"])
        if (k["reply"].is_object())
            quoted = k["reply"]["text"].is_string() && k["reply"]["nickname"].is_string() &&
                     k["reply"]["aff"].is_number_integer();
    QVERIFY(quoted);

    // Post comments: a quote, three pictures, a video; every picture is served.
    int quotes = 0, threePictures = 0, videos = 0;
    // Twenty posts are read and only the totals must be above zero, so a single post may have no
    // comments at all.
    for (long long id = 60001; id <= 60020; ++id) {
        const Json list =
            data("/api/community/post_comments_v1", {{"id", std::to_string(id)}, {"page", 1}});
        for (const Json& k : list) {
            if (k["reply"].is_object() && k["reply"]["comment"].is_string())
                ++quotes;
            int pictures = 0;
            for (const Json& m : k["medias"]) {
                // Type 2 is a video, whose picture is its cover; for other media the picture is
                // media_url itself. Either way it must be served with status 200.
                const std::string url = m["type"] == 2 ? m["cover"] : m["media_url"];
                QCOMPARE(get(*m_server, url.substr(m_server->filesUrl().size())).status, 200);
                pictures += m["type"] == 1;
                if (m["type"] == 2) {
                    ++videos;
                    // For the video only the scheme is checked; the file is not fetched.
                    QVERIFY(m["media_url"].get<std::string>().rfind("https://", 0) == 0);
                }
            }
            threePictures += pictures == 3;
        }
    }
    QVERIFY(quotes > 0);
    QVERIFY(threePictures > 0);
    QVERIFY(videos > 0);
}

// The detail pages carry a notice of each kind: a page of the program and a browser address.
void StandinShowcaseTest::noticesOfEachKind() {
    // A post keeps its notice one level deeper, under "detail". The path is compared as a
    // std::string because comparing two char pointers would compare addresses, not text.
    const auto notice = [&](const char* path, const Json& params) {
        const Json d = data(path, params);
        return path == std::string("/api/community/post_detail") ? d["detail"]["notice"]
                                                                 : d["notice"];
    };
    for (const Json& n : {notice("/api/contents/detail_content", {{"cid", 10010}}),
                          notice("/api/community/post_detail", {{"id", "60006"}})}) {
        QCOMPARE(n["type"], Json("router"));
        QCOMPARE(n["url_str"], Json("homeseriespage??id=20001"));
    }
    for (const Json& n : {notice("/api/contents/detail_content", {{"cid", 10005}}),
                          notice("/api/community/post_detail", {{"id", "60003"}})}) {
        QVERIFY(n.is_object() && n["type"] != "router");
        const QString url = QString::fromStdString(n["url_str"].get<std::string>());
        // The address must carry white space at one end or both, so whoever opens it has to trim
        // it first.
        QVERIFY(url != url.trimmed());
        QVERIFY(url.trimmed().startsWith("https://"));
    }
}

// A later page of the history starts after the day its cursor names, whatever page number
// comes with it.
void StandinShowcaseTest::historyPagesByItsCursor() {
    const auto page = [&](long long n, const std::string& cursor) {
        return data("/api/contents/archives_v1", {{"date", ""}, {"page", n}, {"last_ix", cursor}});
    };
    const Json first = page(1, "");
    const std::string cursor = first["last_ix"];
    QVERIFY(!cursor.empty());
    // Without a cursor the page number decides, and this reply is the yardstick for the calls that
    // send one.
    const Json second = page(2, "");
    QVERIFY(!second["list"].empty());
    QCOMPARE(page(2, cursor)["list"], second["list"]);
    // Page 9 with the cursor must give the same days as page 2 with it, which shows that the
    // cursor outranks the number.
    QCOMPARE(page(9, cursor)["list"], second["list"]);
    QCOMPARE(page(2, cursor)["last_ix"], second["last_ix"]);
    // Days are compared as text and must be strictly earlier, so the cursor's own day is not
    // repeated.
    for (const Json& group : page(2, cursor)["list"])
        QVERIFY(group["date"].get<std::string>() < cursor);
}

// The invitation-code and redeem-code editors and the official groups, which only links reach.
void StandinShowcaseTest::centreAdvertsOpenTheEditorsAndGroups() {
    const Json nav = data("/api/user/userInfo", Json::object(), 1001)["navigation"];
    // Gathers the routes of both sources, the personal centre's adverts and the welfare page's
    // banners, so it does not matter which of them offers a link. Only entries with redirect_type
    // 1 count.
    std::set<std::string> routes;
    for (const char* key : {"ad_big", "ad1", "ad2"})
        if (nav[key].is_object() && nav[key]["redirect_type"] == 1)
            routes.insert(nav[key]["url_str"].get<std::string>());
    const Json welfare = data("/api/app/index", Json::object());
    for (const Json& b : welfare["banner"])
        if (b["redirect_type"] == 1)
            routes.insert(b["url_str"].get<std::string>());
    // Matches the start of a route only, so the parameters that follow may change freely.
    const auto opens = [&](const std::string& head) {
        for (const std::string& r : routes)
            if (r.rfind(head, 0) == 0)
                return true;
        return false;
    };
    QVERIFY(opens("minegroupspage"));
    QVERIFY(opens("mineupdatepage??mode=invite&"));
    QVERIFY(opens("mineupdatepage??mode=code&"));
}

// A reader who asks before the club prices: not a verified creator, with the club pop-up on.
void StandinShowcaseTest::priceDialogUser() {
    const Json e = callEnvelope(*m_server, "/api/account/loginByPassword",
                                {{"username", "xuan66"}, {"password", DemoContent::kDemoPassword}});
    QCOMPARE(e["status"], Json(1));
    const Json me =
        callEnvelope(*m_server, "/api/user/userInfo", Json::object(), e["data"])["data"];
    QCOMPARE(me["is_club_pop"], Json(1));
    QCOMPARE(me["auth_status"], Json(0));
}

// Goes through the switch in order: off, on, off again, then a wrong value. Turning it off again
// matters because the server is shared with the tests that follow.
void StandinShowcaseTest::versionNoticeSwitch() {
    // Asks for the config anew at each call, so it sees the state of the switch at that moment.
    const auto version = [&] {
        return data("/api/home/config", Json::object())["versionMsg"]["version"].get<std::string>();
    };
    const long long program = versionNumber(BuildSettings::appVersion);
    QVERIFY(versionNumber(version()) <= program);
    auto admin = client(*m_server, filesPort(*m_server));
    auto res = admin->Post("/admin/version", R"({"newer":true})", "application/json");
    QVERIFY(res && res->status == 200);
    QVERIFY(versionNumber(version()) > program);
    const Json notice = data("/api/home/config", Json::object())["versionMsg"];
    QVERIFY(contains(notice["tips"].get<std::string>(), "#"));
    QVERIFY(notice["apk"].get<std::string>().rfind("https://", 0) == 0);
    res = admin->Post("/admin/version", R"({"newer":false})", "application/json");
    QVERIFY(res && res->status == 200);
    QVERIFY(versionNumber(version()) <= program);
    // The switch takes a JSON boolean only; a string such as "yes" is answered with 400.
    res = admin->Post("/admin/version", R"({"newer":"yes"})", "application/json");
    QVERIFY(res && res->status == 400);
}

// The middle part goes up by one and the last becomes 0. Missing or unreadable parts count as 0,
// so "3" gives "3.1.0" and "x.y" gives "0.1.0". The middle part is a number, not a digit: 9
// becomes 10.
void StandinShowcaseTest::newerVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("newer");
    QTest::newRow("three parts") << "1.4.0"
                                 << "1.5.0";
    QTest::newRow("patch level dropped") << "1.4.7"
                                         << "1.5.0";
    QTest::newRow("two parts") << "2.9"
                               << "2.10.0";
    QTest::newRow("one part") << "3"
                              << "3.1.0";
    QTest::newRow("not numbers") << "x.y"
                                 << "0.1.0";
}

void StandinShowcaseTest::newerVersion() {
    QFETCH(QString, version);
    QFETCH(QString, newer);
    QCOMPARE(QString::fromStdString(DemoRoutes::newerVersion(version.toStdString())), newer);
}

// The tab captions of my community count what their lists hold.
void StandinShowcaseTest::ownPostCountsAreTheLists() {
    const std::string token = login(1002);
    // Eight lists in all, four states each for free and for paid posts.
    for (int paid : {0, 1})
        for (const char* cate : {"pass", "wait", "unpass", "wait_release"}) {
            long long counted = -1;
            size_t listed = 0;
            // Reads on until a page comes back empty: 33 posts would give pages of 15, 15 and 3,
            // and the fourth ends the loop. The bound keeps a list that never ends from hanging
            // the test.
            for (int page = 1; page < 100; ++page) {
                const Json d = callEnvelope(
                    *m_server, "/api/community/list_my_new",
                    {{"cate", cate}, {"is_subscribe", paid}, {"page", page}, {"limit", 15}},
                    token)["data"];
                // The counter's key is the state's name with "_ct", such as "pass_ct". It is read
                // before the check for an empty page, so a list without posts must still report a
                // count, and that count must be 0.
                counted = d[std::string(cate) + "_ct"].get<long long>();
                if (d["list"].empty())
                    break;
                listed += d["list"].size();
            }
            QCOMPARE(counted, (long long)listed);
        }
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(StandinShowcaseTest)
#include "test_standin_showcase.moc"
