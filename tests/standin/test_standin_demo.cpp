// The stand-in's demo operations over real TLS: every operation answers a signed request with
// data of the kinds the screens read; the flows that change state; uploads and their signs;
// the enciphered pictures and the demo videos.
#include "build_settings.h"
#include "core/demo_content.h"
#include "core/upload_routes.h"
#include "model/config_model.h"
#include "model/response_model.h"
#include "model/sysnotice_model.h"
#include "model/user_model.h"
#include "model_kinds.h"
#include "standin_client.h"
#include "standin_operations.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <chrono>
#include <set>

using namespace StandinClient;

namespace {

// Empty when every "key:kind" of `setting` is in `value` with that kind.
QString kindsOf(const Json& value, const std::string& setting) {
    // Without this a list or a text would be reported as lacking its first key, which hides the
    // real difference.
    if (!value.is_object())
        return "not an object";
    size_t start = 0;
    // Cuts the setting at its commas. For "list:l,last_ix:t" the first pass takes "list:l" and
    // moves start to 7; the second finds no comma, takes the rest and sets start to the size,
    // which ends the loop. An empty setting makes no pass, so it accepts any object.
    while (start < setting.size()) {
        const size_t comma = setting.find(',', start);
        const std::string part =
            setting.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? setting.size() : comma + 1;
        // The key runs to the first colon and the kind is the last character. A part must not be
        // empty, as back() on an empty string is undefined, so a setting may not hold two commas
        // in a row.
        const std::string key = part.substr(0, part.find(':'));
        const char kind = part.back();
        if (!value.contains(key))
            return QString::fromStdString(key + ": missing");
        const Json& v = value[key];
        // The letters differ from those of ModelKinds: 'l' is a list of any content, empty
        // included, and 'n' demands a null that is really present. An unknown letter matches no
        // case and fails. Keys of the reply that the setting does not name are ignored.
        const bool ok = kind == 'a' || (kind == 'i' && v.is_number_integer()) ||
                        (kind == 't' && v.is_string()) || (kind == 'l' && v.is_array()) ||
                        (kind == 'o' && v.is_object()) || (kind == 'n' && v.is_null());
        if (!ok)
            return QString::fromStdString(key + ": " + v.type_name());
    }
    return {};
}

// Fills each ${NAME} with its value. Names without a value stay in the text as they are.
std::string replaced(std::string text, const std::map<std::string, std::string>& vars) {
    // The search restarts at the beginning after each replacement, so a value must not contain its
    // own placeholder or the loop would not end. The 3 counts "$", "{" and "}": for CARD, 7
    // characters are replaced. The closing brace in the search keeps CARD from matching inside
    // CARD2.
    for (const auto& [k, v] : vars)
        for (size_t at = text.find("${" + k + "}"); at != std::string::npos;
             at = text.find("${" + k + "}"))
            text.replace(at, k.size() + 3, v);
    return text;
}

} // namespace

// Runs all tests against one server started in initTestCase(), except demoOff(), which starts its
// own. Qt Test calls the slots in the order they are declared, and what one test buys, follows or
// posts is still there for the next. Checks therefore mostly compare with a value read just
// before, and moving a slot can change what later ones find. A slot ending in "_data" supplies the
// rows for the slot of the same name.
class StandinDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyOperationAnswers_data();
    void everyOperationAnswers();
    void routesAreTheOperations();
    void loginAndRegistrationGiveTokens();
    void togglesChangeState();
    void purchasesChargeAndRefuseWhenShort();
    void commentsAndReplies();
    void publishedPostsAreApproved();
    void paging_data();
    void paging();
    void everyListFailsOnePage();
    void guestsAreRefused();
    void picturesAreEnciphered();
    void videosAreServed();
    void pictureUploadSigns_data();
    void pictureUploadSigns();
    void videoUploadSign();
    void presignedPut();
    void uploadFaults();
    void cashierCompletesAnOrder();
    void demoOff();

private:
    std::string login(long long uid);
    Json envelopeAs(long long uid, const std::string& path, const Json& params);

    // Created in initTestCase() and kept for the whole run; helpers and tests dereference it
    // without a check.
    std::unique_ptr<StandinServer> m_server;
    // Session tokens by the caller name used in the operations table: a uid as text, "guest" for
    // the empty token, and "reg", which exists only once the registration row has run.
    std::map<std::string, std::string> m_tokens;
    // Values for the ${NAME} placeholders in the table's parameters. Four are set at the start;
    // CODE and CODE2 join while the rows run, since the server creates those codes on request.
    std::map<std::string, std::string> m_vars;
};

// Starts the server, opens the sessions and collects the ids that the operations table refers to
// by name. Qt Test runs no test when this fails, so the others may rely on all of it.
void StandinDemoTest::initTestCase() {
    StandinServer::Options options;
    options.lines = 1;
    m_server = std::make_unique<StandinServer>(options);
    std::string error;
    QVERIFY2(m_server->start(&error), error.c_str());
    QVERIFY(m_server->content());
    DemoContent& c = *m_server->content();
    for (const char* uid : {"1001", "1002", "1003"})
        m_tokens[uid] = m_server->users().startSession(std::stoll(uid));
    m_tokens["guest"] = "";

    // Values the table sends that only the content knows.
    std::lock_guard lock(c.mutex);
    // Takes the first comment on content 10007 that has at least two replies. When there is none,
    // nothing is stored and the count at the end fails.
    for (const auto& k : c.contentComments)
        if (k["cid"] == 10007 && k["_replies"].size() > 1) {
            m_vars["CONTENT_HEAD"] = std::to_string(k["coid"].get<long long>());
            break;
        }
    // The same search over post comments, on whichever post they stand.
    for (const auto& k : c.postComments)
        if (k["_replies"].size() > 1) {
            m_vars["POST_HEAD"] = std::to_string(k["id"].get<long long>());
            break;
        }
    // User 1002 must have at least two cards in the demo content, as both indexes are read without
    // a check.
    m_vars["CARD"] = std::to_string(c.bankcards[1002][0]["id"].get<long long>());
    m_vars["CARD2"] = std::to_string(c.bankcards[1002][1]["id"].get<long long>());
    // The four are CONTENT_HEAD, POST_HEAD, CARD and CARD2. The first two are missing when their
    // search found nothing. Raise the number when a further value is added above.
    QCOMPARE(m_vars.size(), size_t(4));
}

// Opens a session directly in the server's user store, so a test does not depend on a password or
// on the login operation.
std::string StandinDemoTest::login(long long uid) {
    return m_server->users().startSession(uid);
}

// A uid of 0 sends an empty token and so calls as a guest; other uids get a session of their own
// for this call.
Json StandinDemoTest::envelopeAs(long long uid, const std::string& path, const Json& params) {
    return callEnvelope(*m_server, path, params, uid ? login(uid) : std::string());
}

// Makes one row per table entry. The index in front keeps row names distinct where a path has
// several entries, and shows which entry failed.
void StandinDemoTest::everyOperationAnswers_data() {
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(kOps); ++i)
        QTest::newRow((std::to_string(i) + " " + kOps[i].path).c_str()) << int(i);
}

// Sends one table row as its caller and checks the answer in layers: HTTP status, readable
// envelope, envelope status, the kind of the data, and the keys of the first item. Rows depend on
// earlier ones for e-mail codes and for the registered user's token, so running a single row by
// name may fail where the whole table passes.
void StandinDemoTest::everyOperationAnswers() {
    QFETCH(int, row);
    const Op& op = kOps[row];
    // Has to happen before the placeholders are filled below, and at run time rather than in the
    // _data slot, which is finished before the first row is sent.
    if (std::string(op.path) == "/api/account/validateEmailCode") {
        // The codes exist once the table's first e-mail row has sent them.
        std::lock_guard lock(m_server->content()->mutex);
        m_vars["CODE"] = m_server->content()->emailCodes["zhaoran@orvane.net"];
    }
    // This row needs a code for the new address, which this block requests itself as user 1003.
    // The request ends before the lock is taken, so the content's mutex is not held by this thread
    // while it waits for the server.
    if (std::string(op.path) == "/api/account/changeEmail") {
        callEnvelope(*m_server, "/api/account/sendEmailCode", {{"username", "ran2@orvane.net"}},
                     m_tokens["1003"]);
        std::lock_guard lock(m_server->content()->mutex);
        m_vars["CODE2"] = m_server->content()->emailCodes["ran2@orvane.net"];
    }
    // A placeholder left outside quotes makes the text invalid JSON. The parser then returns a
    // discarded value instead of throwing, and the next check shows the row's parameters.
    const Json params = Json::parse(replaced(op.params, m_vars), nullptr, false);
    QVERIFY2(params.is_object(), op.params);
    // Looked up with count() first, because operator[] would add an empty token for an unknown
    // caller and quietly send the request as a guest.
    QVERIFY2(m_tokens.count(op.who), op.who);
    const Answer a = call(*m_server, op.path, params, m_tokens[op.who]);
    // Read only for the failure message: the last log entry for this path shows what the server
    // received, and no entry at all means that the request did not arrive.
    const auto logged = m_server->log().entriesFor(op.path);
    QVERIFY2(a.status == 200, logged.empty() ? "no request" : logged.back().dump().c_str());
    // envelope() returns null when the reply cannot be deciphered, and a discarded value when the
    // plain text is not JSON; neither is an object.
    const Json e = envelope(a);
    QVERIFY2(e.is_object(), a.body.c_str());
    QVERIFY2(e["status"] == 1, e.dump().c_str());
    QVERIFY(e["msg"].is_string());
    const Json& data = e["data"];
    // The kind selects the check: "m:" names a model the program parses, "t" a text, "l" a list,
    // and other values mean an object whose keys stand in op.keys.
    const std::string kind = op.kind;
    // Two checks, because the program's parser accepting a reply does not show that the keys match
    // exactly; mismatch() refuses missing and additional ones.
    if (kind == "m:Config") {
        QVERIFY(ResponseModel<ConfigModel>::fromJson(e, ConfigModel::fromJson));
        QCOMPARE(ModelKinds::mismatch(data, "Config"), QString());
    } else if (kind == "m:User") {
        QVERIFY(ResponseModel<UserModel>::fromJson(e, UserModel::fromJson));
        QCOMPARE(ModelKinds::mismatch(data, "User"), QString());
    } else if (kind == "m:SysNotice") {
        // This model has no schema in ModelKinds, so the test asks instead that both of its parts
        // were filled.
        const auto m = ResponseModel<SysNoticeModel>::fromJson(e, SysNoticeModel::fromJson);
        QVERIFY(m && m->data.systemNotice && m->data.feed);
    } else if (kind == "t") {
        QVERIFY2(data.is_string() && !data.get<std::string>().empty(), data.dump().c_str());
    } else if (kind == "l") {
        // An empty list passes here; whether it must hold an item is decided by op.at below.
        QVERIFY2(data.is_array(), data.dump().c_str());
    } else {
        QVERIFY2(data.is_object(), data.dump().c_str());
        QCOMPARE(kindsOf(data, op.keys), QString());
    }
    const std::string at = op.at;
    // "-" skips the item check, an empty text means that the data itself holds the items, and
    // other values name the key inside the data that does.
    if (at != "-") {
        const Json& items = at.empty() ? data : data[at];
        // From a list the first item is taken, and an object counts as the item itself. An empty
        // list becomes null, which the next check reports as holding no item. The conditional
        // yields a copy, kept alive by the const reference.
        const Json& first = items.is_array() ? (items.empty() ? Json() : items[0]) : items;
        QVERIFY2(first.is_object(), (at + " holds no item").c_str());
        QCOMPARE(kindsOf(first, op.item), QString());
    }
    // Later rows with the caller "reg" use this token, so the registration row must stand before
    // them in the table.
    if (std::string(op.path) == "/api/account/registerByPassword")
        m_tokens["reg"] = data.get<std::string>();
}

// Compares the table with the server's routes as sets, so a route without a row fails just as a
// row without a route does.
void StandinDemoTest::routesAreTheOperations() {
    std::set<std::string> table;
    for (const Op& op : kOps)
        table.insert(op.path);
    // The line probe is a route of the server but has no row in the operations table, so it is
    // added by hand.
    table.insert(StandinServer::kCheckLinePath);
    const auto paths = m_server->routes().paths();
    QCOMPARE(std::set<std::string>(paths.begin(), paths.end()), table);
    // 82 fixed paths, the two ranking paths of the configuration, and the probe.
    QCOMPARE(table.size(), size_t(85));
    // The rankings take their address from the configuration, so a ranking added there needs a row
    // in the table as well.
    for (const auto& r : m_server->fixtures().get("config")["rank_config"])
        QVERIFY(table.count(r["api_list"].get<std::string>()));

    // When the call functions' list of operations is in the tree, every path it names is here.
    QFile list(VEXA_TEST_DATA_DIR "/api_operations.json");
    // Without the list file the test ends here and counts as passed; the checks above have already
    // run.
    if (!list.open(QIODevice::ReadOnly))
        return;
    const Json ops = Json::parse(list.readAll().toStdString(), nullptr, false);
    QVERIFY(ops.is_array() || ops.is_object());
    std::set<std::string> named;
    // The list may be an array of operations, an object that holds them under "operations", or an
    // object whose values are the operations. Iterating a Json object visits its values, so the
    // loop below serves all three forms.
    const Json& rows = ops.is_object() && ops.contains("operations") ? ops["operations"] : ops;
    for (const auto& op : rows)
        if (op.is_object() && op.value("path", Json()).is_string())
            named.insert(op["path"].get<std::string>());
    // Names that do not begin with /api/ are passed over.
    for (const auto& p : named)
        if (p.rfind("/api/", 0) == 0)
            QVERIFY2(table.count(p), p.c_str());
}

// Goes from a wrong password to a right one, tries every account that has the demo password, then
// registers a new account. The name registered here is fixed and stays taken, so these steps
// succeed only once per server.
void StandinDemoTest::loginAndRegistrationGiveTokens() {
    Json e = callEnvelope(*m_server, "/api/account/loginByPassword",
                          {{"username", "lin_xiaoyu"}, {"password", "wrong"}});
    QCOMPARE(e["status"], Json(0));
    e = callEnvelope(*m_server, "/api/account/loginByPassword",
                     {{"username", "lin_xiaoyu"}, {"password", "orvane123"}});
    QCOMPARE(e["status"], Json(1));
    const std::string token = e["data"];
    Json user = callEnvelope(*m_server, "/api/user/userInfo", Json::object(), token)["data"];
    QCOMPARE(user["username"], Json("lin_xiaoyu"));
    // An unknown token is not an error: the server answers with a user whose name is empty.
    QCOMPARE(callEnvelope(*m_server, "/api/user/userInfo", Json::object(),
                          "nonsense")["data"]["username"],
             Json(""));
    // Every demo user logs in with the name typed as the login page takes it: letters and
    // digits only, at least six of them.
    std::set<std::string> demoUsers;
    {
        // The names are copied under the lock and the block ends before any request, so the mutex
        // is free again while the logins run.
        DemoContent& c = *m_server->content();
        std::lock_guard lock(c.mutex);
        // Accounts with another password are left out, since the login below could not succeed for
        // them.
        for (const auto& [name, hash] : c.passwords)
            if (hash == DemoContent::passwordHash(DemoContent::kDemoPassword))
                demoUsers.insert(name);
    }
    int named = 0;
    for (const std::string& name : demoUsers) {
        ++named;
        QString typed = QString::fromStdString(name);
        // The server has to find the account without its underscore: "lin_xiaoyu" is typed as
        // "linxiaoyu", 9 characters. The user information afterwards must show the stored name,
        // underscore included.
        typed.remove(QLatin1Char('_'));
        QVERIFY2(typed.size() >= 6 &&
                     !typed.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))),
                 name.c_str());
        const Json in =
            callEnvelope(*m_server, "/api/account/loginByPassword",
                         {{"username", typed.toStdString()}, {"password", "orvane123"}});
        QVERIFY2(in["status"] == Json(1), name.c_str());
        QCOMPARE(callEnvelope(*m_server, "/api/user/userInfo", Json::object(),
                              in["data"])["data"]["username"],
                 Json(name));
    }
    // Keeps the loop from passing with nothing to do, for instance when no stored hash matches the
    // demo password.
    QVERIFY(named >= 10);

    e = callEnvelope(*m_server, "/api/account/registerByPassword",
                     {{"username", "newreader7"}, {"password", "abc12345"}});
    QCOMPARE(e["status"], Json(1));
    user = callEnvelope(*m_server, "/api/user/userInfo", Json::object(), e["data"])["data"];
    QCOMPARE(user["username"], Json("newreader7"));
    // A fresh account must bring the complete set of user keys too, not just those the
    // registration filled.
    QCOMPARE(ModelKinds::mismatch(user, "User"), QString());
    // A taken name is refused even with the matching password, and the login that follows shows
    // that the first registration still holds.
    QCOMPARE(callEnvelope(*m_server, "/api/account/registerByPassword",
                          {{"username", "newreader7"}, {"password", "abc12345"}})["status"],
             Json(0));
    QCOMPARE(callEnvelope(*m_server, "/api/account/loginByPassword",
                          {{"username", "newreader7"}, {"password", "abc12345"}})["status"],
             Json(1));
    // Only letters and digits, as the login page lets them be typed.
    QCOMPARE(callEnvelope(*m_server, "/api/account/registerByPassword",
                          {{"username", "a b'c--"}, {"password", "abc12345"}})["status"],
             Json(0));
}

// Checks each toggle through a second operation that reads the state, so an answer that merely
// claims a change does not pass.
void StandinDemoTest::togglesChangeState() {
    const std::string token = login(1001);
    // Reads the flag of this user and the total count as the detail page delivers them.
    const auto likes = [&] {
        const Json cur = callEnvelope(*m_server, "/api/contents/detail_content", {{"cid", 10002}},
                                      token)["data"]["cur"];
        return std::make_pair(cur["is_like"].get<int>(), cur["like_num"].get<long long>());
    };
    const auto before = likes();
    QCOMPARE(callEnvelope(*m_server, "/api/contents/trigger_like", {{"cid", 10002}},
                          token)["data"]["is_like"],
             Json(1 - before.first));
    auto after = likes();
    QCOMPARE(after.first, 1 - before.first);
    // The count follows the direction of the toggle: from (0, 10) to (1, 11), or from (1, 10) to
    // (0, 9). The test thus works whether or not the content was liked at the start.
    QCOMPARE(after.second, before.second + (before.first ? -1 : 1));
    // The second toggle must restore both values exactly, which also leaves content 10002 as it
    // was found.
    callEnvelope(*m_server, "/api/contents/trigger_like", {{"cid", 10002}}, token);
    QCOMPARE(likes(), before);

    // Favourites show in the favourites list, follows in the follows list and the counts.
    callEnvelope(*m_server, "/api/community/favorite", {{"id", "60010"}}, token);
    // Only the first page is searched, so the new favourite has to stand near the top of the list.
    Json fav = callEnvelope(*m_server, "/api/community/list_favorite",
                            {{"page", 1}, {"lastIx", ""}}, token);
    bool found = false;
    for (const auto& p : fav["data"]["list"])
        found = found || p["id"] == 60010;
    QVERIFY(found);
    // Reads the author's details as this user sees them; is_follow depends on who asks.
    const auto fans = [&] {
        return callEnvelope(
            *m_server, "/api/community/list_peer_posts",
            {{"aff", "81005"}, {"page", 1}, {"limit", 15}, {"sort", "new"}, {"last_ix", ""}},
            token)["data"]["info"];
    };
    const Json info = fans();
    QVERIFY(UserModel::fromJson(info));
    // User 1001 must not follow aff 81005 before this point, neither in the demo content nor
    // through an earlier test. Otherwise the toggle below would remove the follow.
    QCOMPARE(info["is_follow"], Json(0));
    QCOMPARE(callEnvelope(*m_server, "/api/user/toggle_follow", {{"aff", 81005}},
                          token)["data"]["is_follow"],
             Json(1));
    QCOMPARE(fans()["is_follow"], Json(1));
    // Compared with the count read before the toggle, so the number in the demo content may change
    // freely.
    QCOMPARE(fans()["followed_count"].get<long long>(),
             info["followed_count"].get<long long>() + 1);
    QCOMPARE(callEnvelope(*m_server, "/api/user/toggle_follow", {{"aff", 81001}}, token)["status"],
             Json(0));
}

// Follows the coins of two users through purchases: one who soon runs short and one with a
// discount. After a purchase or a refusal the balance is read again or compared with a computed
// sum, so a wrong charge shows even if the status is right.
void StandinDemoTest::purchasesChargeAndRefuseWhenShort() {
    // zhao_ran has 15 coins and no discount; episodes of the third series cost 8 to 12.
    const std::string token = login(1003);
    // Asks the server each time, so the stored balance is compared and not only the one in a
    // purchase's answer.
    const auto money = [&] {
        return callEnvelope(*m_server, "/api/user/userInfo", Json::object(), token)["data"]["money"]
            .get<long long>();
    };
    const long long start = money();
    Json skits =
        callEnvelope(*m_server, "/api/contents/skits", {{"cid", 20003}}, token)["data"]["skits"];
    // The third episode must still be unpaid here; until it is bought the server sends its play
    // address empty.
    const Json ep = skits["list"][2];
    QCOMPARE(ep["is_pay"], Json(0));
    QCOMPARE(ep["play_url"], Json(""));
    // The price is read from the reply, so it may change as long as it stays within the starting
    // balance and the next episode still costs more than the rest.
    const long long price = ep["coins"].get<long long>();
    QVERIFY(price <= start);
    Json e =
        callEnvelope(*m_server, "/api/contents/unlockEpisode", {{"episode_id", ep["id"]}}, token);
    QCOMPARE(e["status"], Json(1));
    QCOMPARE(e["data"]["money"], Json(start - price));
    // rfind() with position 0 matches only at the start, so the address must begin with this
    // server's file address.
    QVERIFY(e["data"]["playUrl"].get<std::string>().rfind(m_server->filesUrl() + "/video/", 0) ==
            0);
    QCOMPARE(money(), start - price);
    skits =
        callEnvelope(*m_server, "/api/contents/skits", {{"cid", 20003}}, token)["data"]["skits"];
    QCOMPARE(skits["list"][2]["is_pay"], Json(1));
    // Played again for free.
    QCOMPARE(callEnvelope(*m_server, "/api/contents/unlockEpisode", {{"episode_id", ep["id"]}},
                          token)["data"]["money"],
             Json(start - price));

    // The next one costs more than is left: refused, nothing charged.
    const Json next = skits["list"][3];
    // Guards the assumption behind the refusals. With 15 coins and prices from 8 to 12, the
    // cheapest episode leaves 7, too little for another.
    QVERIFY(next["coins"].get<long long>() > start - price);
    e = callEnvelope(*m_server, "/api/contents/unlockEpisode", {{"episode_id", next["id"]}}, token);
    QCOMPARE(e["status"], Json(0));
    QVERIFY(!e["msg"].get<std::string>().empty());
    // The refused purchase must not have touched the balance; the same check after the next three
    // refusals covers those together.
    QCOMPARE(money(), start - price);
    QCOMPARE(
        callEnvelope(*m_server, "/api/contents/unlockSkits", {{"skits_id", 303}}, token)["status"],
        Json(0));
    QCOMPARE(callEnvelope(*m_server, "/api/postclub/join_club",
                          {{"post_aff", 81002}, {"type", "year"}, {"post_id", 0}}, token)["status"],
             Json(0));
    QCOMPARE(callEnvelope(*m_server, "/api/order/exchange", {{"product_id", 3}}, token)["status"],
             Json(0));
    QCOMPARE(money(), start - price);

    // A discount is charged rounded up: lin_xiaoyu pays 80 % of 45 coins for the whole series.
    const std::string lin = login(1001);
    const long long linStart =
        callEnvelope(*m_server, "/api/user/userInfo", Json::object(), lin)["data"]["money"]
            .get<long long>();
    e = callEnvelope(*m_server, "/api/contents/unlockSkits", {{"skits_id", 303}}, lin);
    QCOMPARE(e["status"], Json(1));
    // 45 coins at 80 % are 36, a whole number. The amount is fixed here, so a new price or
    // discount in the demo content has to be followed in this test, also in the balances computed
    // further down.
    QCOMPARE(e["data"]["money"], Json(linStart - 36));
    skits = callEnvelope(*m_server, "/api/contents/skits", {{"cid", 20003}}, lin)["data"]["skits"];
    QCOMPARE(skits["is_pay"], Json(1));
    // Buying the series marks its episodes as paid; those flagged is_pre may stay unpaid.
    for (const auto& x : skits["list"])
        QVERIFY(x["is_pre"] == 1 || x["is_pay"] == 1);

    // A club join charges the member and unlocks the creator's paid post for them.
    long long paidPost = 0;
    // The loop does not stop at a hit, so the last matching post is used. It must be by author
    // 1004, whose club is joined below under aff 81004, and have status 1.
    for (const auto& p : m_server->content()->posts)
        if (p["is_subscribe"] == 1 && p["_author"] == 1004 && p["status"] == 1)
            paidPost = p["id"].get<long long>();
    // Zero means that the demo content has no such post; the steps below would then have nothing
    // to open.
    QVERIFY(paidPost);
    Json detail = callEnvelope(*m_server, "/api/community/post_detail",
                               {{"id", std::to_string(paidPost)}}, lin)["data"]["detail"];
    // The buyer must not be a member yet, or the join below would be refused as a repeated one.
    QCOMPARE(detail["is_fans"], Json(0));
    // A reader outside the club gets the members' videos without their address.
    QVERIFY(detail["content"].get<std::string>().find("src=\"\"") != std::string::npos);
    QVERIFY(UserModel::fromJson(detail["user"]));
    const long long linMoney = linStart - 36;
    e = callEnvelope(*m_server, "/api/postclub/join_club",
                     {{"post_aff", 81004}, {"type", "month"}, {"post_id", paidPost}}, lin);
    QCOMPARE(e["status"], Json(1));
    // A month in this club costs 25, so the balance is now linStart - 36 - 25, or 61 below the
    // start.
    QCOMPARE(e["data"]["money"], Json(linMoney - 25));
    // With a post_id the join also returns that post's content, now with the video address that
    // was empty before.
    QVERIFY2(e["data"]["content"].get<std::string>().find("demo.mp4") != std::string::npos,
             e.dump().c_str());
    detail = callEnvelope(*m_server, "/api/community/post_detail",
                          {{"id", std::to_string(paidPost)}}, lin)["data"]["detail"];
    QCOMPARE(detail["is_fans"], Json(1));
    // A second join for the same club is refused while the first is in force.
    QCOMPARE(callEnvelope(*m_server, "/api/postclub/join_club",
                          {{"post_aff", 81004}, {"type", "month"}, {"post_id", 0}}, lin)["status"],
             Json(0));
    // Every coin movement is on the spending record.
    const Json records =
        callEnvelope(*m_server, "/api/user/listMoneyDetail",
                     {{"last_ix", nullptr}, {"page", 1}, {"limit", 15}}, lin)["data"];
    // The newest movement comes first: the club's 25, then the series' 36. A purchase by this user
    // added between them would shift both indexes.
    QCOMPARE(records[0]["coin"], Json(25));
    QCOMPARE(records[1]["coin"], Json(36));
}

// Two users talk under one content, then post comments with attachments are tried. The texts are
// compared literally with the newest entries, so no other comment may be added between writing and
// reading.
void StandinDemoTest::commentsAndReplies() {
    const std::string token = login(1001);
    // A coid of "0" starts a new comment; the reply further down sends the coid returned here, as
    // text.
    Json e = callEnvelope(*m_server, "/api/contents/create_comment",
                          {{"cid", 10003}, {"coid", "0"}, {"text", "新评论"}}, token);
    QCOMPARE(e["status"], Json(1));
    const long long coid = e["data"]["coid"];
    const std::string other = login(1002);
    QCOMPARE(callEnvelope(*m_server, "/api/contents/create_comment",
                          {{"cid", 10003}, {"coid", std::to_string(coid)}, {"text", "回复你"}},
                          other)["status"],
             Json(1));
    const Json list =
        callEnvelope(*m_server, "/api/contents/list_comments_v1",
                     {{"cid", 10003}, {"page", 1}, {"last_ix", "0"}}, token)["data"]["list"];
    // Needed because the comparisons stand inside the loop: if the comment were missing from the
    // first page they would simply not run.
    bool seen = false;
    for (const auto& c : list)
        if (c["coid"] == coid) {
            seen = true;
            QCOMPARE(c["reply_ct"], Json(1));
            QCOMPARE(c["items"][0]["text"], Json("回复你"));
        }
    QVERIFY(seen);
    // The author of the comment sees the reply among the replies to them, and its unread count.
    const Json user = callEnvelope(*m_server, "/api/user/userInfo", Json::object(), token)["data"];
    // Only more than zero is asked, since replies from the demo content or earlier tests may be
    // unread as well.
    QVERIFY(user["unread_reply"].get<long long>() > 0);
    const Json mine = callEnvelope(*m_server, "/api/contents/list_my_comments", {{"page", 1}},
                                   token)["data"]["list"];
    // The list holds the replies others wrote to this user, newest first, so the reply just
    // written leads it.
    QCOMPARE(mine[0]["text"], Json("回复你"));
    callEnvelope(*m_server, "/api/message/reset_unread_msg", Json::object(), token);
    QCOMPARE(callEnvelope(*m_server, "/api/user/userInfo", Json::object(),
                          token)["data"]["unread_reply"],
             Json(0));

    // A post comment with two pictures keeps them; a reply with attachments is refused.
    const Json medias = Json::array({{{"media_url", "/img/upload/a.jpg"},
                                      {"cover", ""},
                                      {"thumb_width", 100},
                                      {"thumb_height", 100},
                                      {"type", 1}},
                                     {{"media_url", "/img/upload/b.jpg"},
                                      {"cover", ""},
                                      {"thumb_width", 100},
                                      {"thumb_height", 100},
                                      {"type", 1}}});
    // The attachments travel as JSON text inside the parameter, not as a nested list. The content
    // may be empty because there are pictures.
    e = callEnvelope(
        *m_server, "/api/community/create_comment",
        {{"post_id", "60002"}, {"comment_id", "0"}, {"content", ""}, {"medias", medias.dump()}},
        token);
    QCOMPARE(e["status"], Json(1));
    const Json page = callEnvelope(*m_server, "/api/community/post_comments_v1",
                                   {{"id", "60002"}, {"page", 1}, {"limit", 15}}, token)["data"];
    QCOMPARE(page[0]["medias"].size(), size_t(2));
    // A comment_id other than "0" makes this a reply. It has a text, so the attachments are what
    // it is refused for.
    QCOMPARE(callEnvelope(*m_server, "/api/community/create_comment",
                          {{"post_id", "0"},
                           {"comment_id", std::to_string(page[0]["id"].get<long long>())},
                           {"content", "x"},
                           {"medias", medias.dump()}},
                          token)["status"],
             Json(0));
    // Neither text nor pictures: there would be nothing to show, and the server refuses.
    QCOMPARE(
        callEnvelope(*m_server, "/api/community/create_comment",
                     {{"post_id", "60002"}, {"comment_id", "0"}, {"content", ""}, {"medias", ""}},
                     token)["status"],
        Json(0));
    // Attachments that are not valid JSON refuse the whole comment, although its text alone would
    // do.
    QCOMPARE(
        callEnvelope(*m_server, "/api/community/create_comment",
                     {{"post_id", "60002"}, {"comment_id", "0"}, {"content", "a"}, {"medias", "{"}},
                     token)["status"],
        Json(0));
}

// One row per list. The parameters leave out "page", which paging() adds. The page counts depend
// on the amount of demo content, so adding items there may require a new number here.
void StandinDemoTest::paging_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("list"); // "" when data is the list
    QTest::addColumn<int>("pages");    // pages with items before the empty one
    QTest::newRow("home recommended") << "/api/contents/list_contents"
                                      << R"({"mid":1})"
                                      << "list" << 5;
    QTest::newRow("category") << "/api/contents/list_contents"
                              << R"({"mid":2})"
                              << "list" << 1;
    QTest::newRow("ranking") << "/api/contents/rank_list"
                             << R"({"type":"like","limit":15})"
                             << "list" << 3;
    QTest::newRow("welfare") << "/api/app/list"
                             << R"({"id":1,"limit":15,"last_ix":""})"
                             << "list" << 2;
    QTest::newRow("topic feed") << "/api/community/list_topic_post"
                                << R"({"topic_id":102,"cate":"new"})"
                                << "list" << 1;
    QTest::newRow("recommend feed") << "/api/community/list_construct"
                                    << R"({"type":"recommend","sort":"hot","category_id":0})"
                                    << "list" << 6;
    QTest::newRow("post comments") << "/api/community/post_comments_v1"
                                   << R"({"id":"60015","limit":15})"
                                   << "" << 2;
    // A count of 0 does not mean an empty list: paging() then asks only for more than three pages.
    QTest::newRow("archive") << "/api/contents/archives_v1"
                             << R"({"date":"","last_ix":""})"
                             << "list" << 0;
}

// Asks for page after page until one is empty, counting the pages that hold items and checking
// that no item repeats.
void StandinDemoTest::paging() {
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(QString, list);
    QFETCH(int, pages);
    const std::string token = login(1001);
    std::set<std::string> seen;
    int full = 0;
    // The limit ends a list that keeps delivering: `full` then reaches 40 and the check after the
    // loop fails instead of the test running on.
    for (int page = 1; page <= 40; ++page) {
        Json p = Json::parse(params.toStdString());
        p["page"] = page;
        const Json e = callEnvelope(*m_server, path.toStdString(), p, token);
        QCOMPARE(e["status"], Json(1));
        const Json& items = list.isEmpty() ? e["data"] : e["data"][list.toStdString()];
        QVERIFY(items.is_array());
        if (items.empty())
            break;
        ++full;
        // Items are compared by their whole JSON text, which needs no knowledge of each list's id
        // key. insert() returns false in `second` when the same text was already seen on this or
        // an earlier page.
        for (const auto& i : items)
            QVERIFY2(seen.insert(i.dump()).second, "an item came twice");
    }
    QVERIFY(full < 40);
    if (pages > 0)
        QCOMPARE(full, pages);
    else
        QVERIFY(full > 3);
}

// Every operation that pages (cursor-paged ones too) can fail one page alone, its "page" sent as
// a number or as digits; "no-last-ix" drops the cursor of the lists that bring one and nothing
// else.
void StandinDemoTest::everyListFailsOnePage() {
    // Both counters guard against passing without work: the loop skips rows silently, and the
    // minimums at the end show that enough were really tested.
    int paged = 0;
    int cursored = 0;
    for (const Op& op : kOps) {
        Json params = Json::parse(replaced(op.params, m_vars), nullptr, false);
        // Rows without a "page" parameter are no lists to test here, and a row whose caller has no
        // token cannot be sent.
        if (!params.is_object() || !params.contains("page") || !m_tokens.count(op.who))
            continue;
        ++paged;
        const std::string token = m_tokens[op.who];
        // Returns the whole envelope, not just its status. It works on a copy of the parameters,
        // so the calls differ in the page alone.
        const auto statusOf = [&](const Json& page) {
            Json p = params;
            p["page"] = page;
            return callEnvelope(*m_server, op.path, p, token);
        };
        m_server->faults().set(op.path, *Fault::parse("refusal:第二页失败,page:2"));
        QVERIFY2(statusOf(1)["status"] == 1, op.path);
        QVERIFY2(statusOf(2)["msg"] == "第二页失败", op.path);
        // The same fault must also match when the page arrives as the text "2", as some screens
        // may send it so.
        QVERIFY2(statusOf("2")["msg"] == "第二页失败", op.path);
        QVERIFY2(statusOf(3)["status"] == 1, op.path);
        // Removed before the next fault is set, so that the cursor test and later tests see this
        // path answer normally again.
        m_server->faults().clear(op.path);

        // Lists whose described keys include last_ix bring a cursor; for the others there is
        // nothing to drop.
        if (std::string(op.keys).find("last_ix:") == std::string::npos)
            continue;
        ++cursored;
        m_server->faults().set(op.path, *Fault::parse("no-last-ix,page:2"));
        const Json first = statusOf(1);
        // Taken while the fault is active. Page 1 must keep its cursor, which shows that the fault
        // touches page 2 alone.
        const Json second = statusOf(2);
        m_server->faults().clear(op.path);
        QVERIFY2(first["data"].contains("last_ix"), op.path);
        QVERIFY2(second["status"] == 1 && second["data"].is_object(), op.path);
        QVERIFY2(!second["data"].contains("last_ix"), op.path);
        QVERIFY2(second["data"]["list"].is_array(), op.path);
        // The call on the right is made after the fault was cleared. An equal list shows that the
        // fault removed the cursor and left the items alone.
        QCOMPARE(second["data"]["list"], statusOf(2)["data"]["list"]);
    }
    QVERIFY(paged > 20);
    QVERIFY(cursored >= 3);
}

// A published post waits in the author's pending tab, then is approved into the feeds with the
// pictures and videos of its body as its media.
void StandinDemoTest::publishedPostsAreApproved() {
    DemoContent& c = *m_server->content();
    // Despite its name this does not wait: it sets the delay that posts published afterwards will
    // have before approval. The lock is needed because the server reads the same content from its
    // own threads.
    const auto waitFor = [&c](std::chrono::milliseconds delay) {
        std::lock_guard lock(c.mutex);
        c.approvalDelay = delay;
    };
    const std::string token = login(1001);
    const std::string picture = c.files + "/img/post/3.jpg";
    const std::string cover = c.files + "/img/post/video_1.jpg";
    const std::string video = c.files + "/video/demo.mp4";
    // A body with one line of text, a Markdown picture and a dplayer tag: the three parts that the
    // approved post must later show separately.
    const std::string body =
        "看图\n\n![](" + picture + ")\n\n[dplayer url=\"" + video + "\" pic=\"" + cover + "\" /]\n";
    // Returns -1 for a refused post, so callers need only check for a positive id.
    const auto publish = [&](const char* title) {
        const Json e = callEnvelope(
            *m_server, "/api/community/create_post",
            {{"topic_id", "101"}, {"title", title}, {"content", body}, {"is_subscribe", 0}}, token);
        return e["status"] == Json(1) ? e["data"]["id"].get<long long>() : -1;
    };
    // Looks through the one page asked for and returns the post, or null when it is not there. The
    // posts of this test must therefore be near the top of their lists.
    const auto listed = [&](const char* path, const Json& params, long long id) -> Json {
        const Json list = callEnvelope(*m_server, path, params, token)["data"]["list"];
        for (const Json& p : list)
            if (p["id"] == id)
                return p;
        return Json();
    };
    // The author's own pending tab, against the public feed of topic 101, to which publish()
    // posts.
    const Json pending = {{"cate", "wait"}, {"is_subscribe", 0}, {"page", 1}};
    const Json feed = {{"topic_id", 101}, {"cate", "new"}, {"page", 1}};

    // An hour is far longer than the test takes, so this post remains pending to the end.
    waitFor(std::chrono::hours(1));
    const long long waiting = publish("待审");
    QVERIFY(waiting > 0);
    QVERIFY(listed("/api/community/list_my_new", pending, waiting).is_object());
    QVERIFY(listed("/api/community/list_topic_post", feed, waiting).is_null());

    // With no delay the next post is approved by the time the feed is read, without a pause in the
    // test.
    waitFor(std::chrono::milliseconds(0));
    const long long approved = publish("已过审");
    QVERIFY(approved > 0);
    const Json shown = listed("/api/community/list_topic_post", feed, approved);
    QVERIFY(shown.is_object());
    QVERIFY(listed("/api/community/list_my_new", pending, approved).is_null());
    // The first post is still hidden although the delay is now zero: a changed delay does not
    // reach posts already published.
    QVERIFY(listed("/api/community/list_topic_post", feed, waiting).is_null());
    // The preview text keeps the words and drops the picture and video marks.
    QCOMPARE(shown["content_word"], Json("看图"));
    const Json& medias = shown["medias"];
    // The media keep the order of the body: the picture as type 1, then the video as type 2 with
    // the tag's pic as its cover.
    QCOMPARE(medias.size(), size_t(2));
    QCOMPARE(medias[0]["type"], Json(1));
    QCOMPARE(medias[0]["media_url"], Json(picture));
    QCOMPARE(medias[1]["type"], Json(2));
    QCOMPARE(medias[1]["media_url"], Json(video));
    QCOMPARE(medias[1]["cover"], Json(cover));
    // Later tests get a delay of five seconds instead of the zero used here.
    waitFor(std::chrono::milliseconds(5000));
}

// Sends requests without a token to operations that need a user, then compares what a guest and a
// user may read.
void StandinDemoTest::guestsAreRefused() {
    for (const char* path :
         {"/api/contents/trigger_like", "/api/contents/unlockEpisode", "/api/postclub/join_club",
          "/api/order/exchange", "/api/user/add_bankcard", "/api/community/create_post",
          "/api/home/r2upload_info"}) {
        // The same parameters go to all seven paths and fit only some of them. The refusal for
        // lack of a login must therefore come before the parameters are checked, or the message
        // would differ.
        const Json e = callEnvelope(*m_server, path, {{"cid", 10001}, {"episode_id", 30105}});
        QCOMPARE(e["status"], Json(0));
        QCOMPARE(e["msg"], Json("请先登录"));
    }
    // Reading is open to guests; the members' category is not.
    QCOMPARE(callEnvelope(*m_server, "/api/contents/detail_content", {{"cid", 10001}})["status"],
             Json(1));
    // Content 10050 exists but is closed to guests; the next call shows that user 1001 gets it, so
    // the refusal is not for a missing item.
    QCOMPARE(callEnvelope(*m_server, "/api/contents/detail_content", {{"cid", 10050}})["status"],
             Json(0));
    QCOMPARE(callEnvelope(*m_server, "/api/contents/detail_content", {{"cid", 10050}},
                          login(1001))["status"],
             Json(1));
}

// Collects picture addresses from four places, namely banner fields, the list's banner, a user's
// portrait and a post's media, and checks that each one is delivered enciphered and can be
// restored.
void StandinDemoTest::picturesAreEnciphered() {
    const Json e =
        callEnvelope(*m_server, "/api/contents/list_contents", {{"mid", 2}, {"page", 1}});
    std::vector<std::string> urls;
    for (const auto& f : e["data"]["list"][0]["fields"])
        if (f["name"] == "banner")
            urls.push_back(f["str_value"]);
    urls.push_back(e["data"]["banner"][0]["img_url"]);
    // Read directly from the user store; the portrait falls back to an empty text, which the
    // address check below then refuses.
    urls.push_back(m_server->users().byUid(1002)->value("thumb", std::string()));
    const Json post =
        callEnvelope(*m_server, "/api/community/post_detail", {{"id", "60002"}})["data"]["detail"];
    urls.push_back(post["medias"][0]["media_url"]);
    for (const auto& url : urls) {
        // Also makes the next line valid: it cuts the server's address off by length, and get()
        // wants only the path that remains, beginning with /img/.
        QVERIFY2(url.rfind(m_server->filesUrl() + "/img/", 0) == 0, url.c_str());
        const Answer a = get(*m_server, url.substr(m_server->filesUrl().size()));
        QCOMPARE(a.status, 200);
        // A plain GET gives the enciphered bytes; the media key gives back a real picture.
        QVERIFY(QImage::fromData(QByteArray::fromStdString(a.body)).isNull());
        const auto plain = EncDecrypt::decryptImage(QByteArray::fromStdString(a.body));
        QVERIFY2(plain, url.c_str());
        const QImage image = QImage::fromData(*plain);
        QVERIFY2(!image.isNull(), url.c_str());
        // Rules out a tiny image that would decode but show nothing useful.
        QVERIFY(image.width() >= 40);
    }
}

void StandinDemoTest::videosAreServed() {
    const Answer mp4 = get(*m_server, "/video/demo.mp4");
    QCOMPARE(mp4.status, 200);
    QCOMPARE(QString::fromStdString(mp4.contentType), QStringLiteral("video/mp4"));
    // An MP4 file begins with a box: four bytes of length, then its type, which is "ftyp" for the
    // first one.
    QCOMPARE(mp4.body.substr(4, 4), std::string("ftyp"));
    const Answer list = get(*m_server, "/video/hls/index.m3u8");
    QCOMPARE(list.status, 200);
    QVERIFY(list.body.rfind("#EXTM3U", 0) == 0);
    int segments = 0;
    // Walks over each ".ts" in the playlist. The name starts after the preceding line break and
    // ends 3 characters past the dot's position, so a line "seg0.ts" gives those 7 characters.
    // Entries must be plain names relative to /video/hls/.
    for (size_t at = list.body.find(".ts"); at != std::string::npos;
         at = list.body.find(".ts", at + 1)) {
        const size_t start = list.body.rfind('\n', at) + 1;
        const Answer seg = get(*m_server, "/video/hls/" + list.body.substr(start, at + 3 - start));
        QCOMPARE(seg.status, 200);
        QCOMPARE(seg.body[0], char(0x47)); // MPEG-TS sync byte
        ++segments;
    }
    // One segment would not show that a player can go from one to the next; finding none would
    // otherwise pass unnoticed.
    QVERIFY(segments >= 2);
}

namespace {

std::string md5(const std::string& s) {
    return EncDecrypt::md5(QByteArray::fromStdString(s)).toStdString();
}

// Sends a multipart form to the file server, not to an API line. The returned result owns its
// response, so it stays valid after the client is gone.
httplib::Result postForm(const StandinServer& server, const std::string& path,
                         const httplib::MultipartFormDataItems& items) {
    auto c = client(server, filesPort(server));
    return c->Post(path.c_str(), items);
}

// Known answers made by an independent implementation (the "uploads" vectors).
Json uploadVectors() {
    QFile f(VEXA_TEST_DATA_DIR "/vectors/envelope.json");
    // A missing vector file gives null, which pictureUploadSigns() refuses before it uses the
    // vectors.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Json::parse(f.readAll().toStdString(), nullptr, false)["uploads"];
}

} // namespace

void StandinDemoTest::pictureUploadSigns_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("goodSign");
    QTest::addColumn<int>("code");
    QTest::newRow("PHOTO.JPG as image/JPG") << "PHOTO.JPG"
                                            << "image/JPG" << true << 1;
    QTest::newRow("no dot: image/photo") << "photo"
                                         << "image/photo" << true << 1;
    QTest::newRow("type lowered") << "PHOTO.JPG"
                                  << "image/jpg" << true << 0;
    QTest::newRow("wrong sign") << "a.png"
                                << "image/png" << false << 0;
}

// First proves the sign formula on known answers, then uses it with the server's own key for a
// real upload, reads the picture back and looks at the log.
void StandinDemoTest::pictureUploadSigns() {
    QFETCH(QString, filename);
    QFETCH(QString, contentType);
    QFETCH(bool, goodSign);
    QFETCH(int, code);
    // The server signs with its configured key; the vectors check the formula itself.
    const std::string configured =
        m_server->fixtures().get("config")["config"]["upload_img_key"].get<std::string>();
    const Json vectors = uploadVectors();
    QVERIFY(vectors.is_array() && !vectors.empty());
    for (const auto& v : vectors) {
        // The configured key is not used as it stands; usedKey() derives the one that goes into
        // the signs, and the vectors hold both.
        QCOMPARE(UploadRoutes::usedKey(v["key"].get<std::string>()),
                 v["key_used"].get<std::string>());
        // The picture sign is the MD5 of the SHA-256 text of "id=<M>&position=upload" followed
        // directly by the key. The order of the fields and the missing separator before the key
        // both count.
        const std::string sign =
            md5(EncDecrypt::toSha256(QString::fromStdString("id=" + v["M"].get<std::string>() +
                                                            "&position=upload" +
                                                            v["key_used"].get<std::string>()))
                    .toStdString());
        QCOMPARE(sign, v["picture_sign"].get<std::string>());
    }
    const std::string m = "1765843200123";
    const std::string key = UploadRoutes::usedKey(configured);
    std::string sign =
        md5(EncDecrypt::toSha256(QString::fromStdString("id=" + m + "&position=upload" + key))
                .toStdString());
    // Changes the first character to one that surely differs: 'a' becomes 'b', anything else
    // becomes 'a'. The length stays the same, so the sign is wrong only in its value.
    if (!goodSign)
        sign[0] = sign[0] == 'a' ? 'b' : 'a';
    // A real PNG made in memory. Every row sends these same bytes whatever its file name says, so
    // only the name, type and sign decide the outcome.
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    const auto res =
        postForm(*m_server, UploadRoutes::kImagePath,
                 {{"id", m, "", ""},
                  {"position", "upload", "", ""},
                  {"sign", sign, "", ""},
                  {"cover", png.toStdString(), filename.toStdString(), contentType.toStdString()}});
    QVERIFY(res);
    // Refused uploads answer with HTTP 200 as well; the result is in "code".
    QCOMPARE(res->status, 200);
    const Json reply = Json::parse(res->body, nullptr, false);
    QCOMPARE(reply["code"], Json(code));
    QVERIFY(reply["msg"].is_string());
    // On success "msg" is the path of the stored picture, ready for get(); on a refusal it is a
    // message, so it is requested only here.
    if (code == 1) {
        // Served enciphered under the image base, as every picture is.
        const Answer a = get(*m_server, reply["msg"].get<std::string>());
        QCOMPARE(a.status, 200);
        // Deciphering must give back the uploaded bytes exactly. A failure becomes an empty array,
        // which differs from the PNG.
        QCOMPARE(EncDecrypt::decryptImage(QByteArray::fromStdString(a.body)).value_or(QByteArray()),
                 png);
    }
    const auto logged = m_server->log().entriesFor(UploadRoutes::kImagePath);
    QVERIFY(!logged.empty());
    QCOMPARE(logged.back()["fields"][3]["content_type"], Json(contentType.toStdString()));
    // The logged value covers more than the sign: in the row with the lowered type the sign is
    // good, yet false is expected because the upload is refused.
    QCOMPARE(logged.back()["sign_ok"], Json(goodSign && code == 1));
}

// Checks the simpler video formula on the known answers, then sends one good form and three that
// each differ from it in a single field.
void StandinDemoTest::videoUploadSign() {
    const std::string key = UploadRoutes::usedKey(
        m_server->fixtures().get("config")["config"]["upload_mp4_key"].get<std::string>());
    for (const auto& v : uploadVectors()) {
        // The video sign is one MD5 over the timestamp and the used key, with nothing between
        // them. The file name is the MD5 of the timestamp alone plus ".mp4", so name and timestamp
        // have to fit together.
        QCOMPARE(md5(v["M"].get<std::string>() + v["key_used"].get<std::string>()),
                 v["video_sign"].get<std::string>());
        QCOMPARE(md5(v["M"].get<std::string>()) + ".mp4", v["video_file_name"].get<std::string>());
    }
    const std::string m = "1765843200123";
    const auto send = [&](const std::string& uuid, const std::string& sign,
                          const std::string& name) {
        const auto res = postForm(*m_server, UploadRoutes::kVideoPath,
                                  {{"timestamp", m, "", ""},
                                   {"uuid", uuid, "", ""},
                                   {"sign", sign, "", ""},
                                   {"video", "fake mp4 bytes", name, "video/mp4"}});
        // No answer gives null, whose "code" equals neither 1 nor 0, so a broken connection cannot
        // pass for a refusal.
        return res ? Json::parse(res->body, nullptr, false) : Json();
    };
    const std::string name = md5(m) + ".mp4";
    Json r = send(BuildSettings::videoUploadId, md5(m + key), name);
    QCOMPARE(r["code"], Json(1));
    // Videos come back as they were sent, without the enciphering that pictures get.
    QCOMPARE(get(*m_server, r["msg"].get<std::string>()).body, std::string("fake mp4 bytes"));
    // In turn the wrong uuid, a sign made with another key, and a file name that does not match
    // the timestamp; the rest of each form is correct.
    QCOMPARE(send("0000", md5(m + key), name)["code"], Json(0));
    QCOMPARE(send(BuildSettings::videoUploadId, md5(m + "other"), name)["code"], Json(0));
    QCOMPARE(send(BuildSettings::videoUploadId, md5(m + key), "clip.mp4")["code"], Json(0));
}

// Asks for an upload address, puts a file there and reads it from the public address, then tries
// variants of the request that must be refused with 403.
void StandinDemoTest::presignedPut() {
    const Json info =
        callEnvelope(*m_server, "/api/home/r2upload_info", Json::object(), login(1002))["data"];
    const std::string url = info["uploadUrl"];
    QVERIFY(url.rfind(m_server->filesUrl() + UploadRoutes::kPutPrefix, 0) == 0);
    // The client is already connected to the file server and takes a path, so the server's address
    // is cut off; the prefix check above makes this cut valid.
    const std::string target = url.substr(m_server->filesUrl().size());
    auto c = client(*m_server, filesPort(*m_server));
    auto res = c->Put(target.c_str(), "video bytes", "video/mp4");
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    const std::string publicUrl = info["publicUrl"];
    QCOMPARE(get(*m_server, publicUrl.substr(m_server->filesUrl().size())).body,
             std::string("video bytes"));

    // Alters the last character only: '0' becomes '1', others become '0', so the address differs
    // from the signed one in each case.
    std::string forged = target;
    forged.back() = forged.back() == '0' ? '1' : '0';
    res = c->Put(forged.c_str(), "video bytes", "video/mp4");
    QVERIFY(res);
    QCOMPARE(res->status, 403);
    // The address is the genuine one that worked before. The content type alone differs from the
    // first request, so it has to match too.
    res = c->Put(target.c_str(), "video bytes", "application/octet-stream");
    QVERIFY(res);
    QCOMPARE(res->status, 403);
    const std::string expired = UploadRoutes::presignedUrl("", "old.mp4", 1000);
    res = c->Put(expired.c_str(), "video bytes", "video/mp4");
    QVERIFY(res);
    QCOMPARE(res->status, 403);
}

// Sets faults on the three upload routes and checks that each one takes effect. With "times:1" a
// fault is used up by one request, so none has to be cleared before the next step.
void StandinDemoTest::uploadFaults() {
    auto c = client(*m_server, filesPort(*m_server));
    // Slow: answered after the delay. Failing: refused with the switch's message, or a 502.
    m_server->faults().set(UploadRoutes::kPutPrefix, *Fault::parse("delay:300,times:1"));
    // One address serves both uses below, the delayed upload and the failing one. The fault is set
    // on the path prefix and must act on the full path under it.
    const Json info =
        callEnvelope(*m_server, "/api/home/r2upload_info", Json::object(), login(1002))["data"];
    const std::string target =
        info["uploadUrl"].get<std::string>().substr(m_server->filesUrl().size());
    // The steady clock is not moved by time corrections. The delay of 300 ms lies far below the
    // client's read timeout of 10 seconds, so the request still succeeds.
    const auto started = std::chrono::steady_clock::now();
    auto res = c->Put(target.c_str(), "x", "video/mp4");
    QVERIFY(res && res->status == 200);
    QVERIFY(std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(300));
    m_server->faults().set(UploadRoutes::kPutPrefix, *Fault::parse("http502,times:1"));
    res = c->Put(target.c_str(), "x", "video/mp4");
    QVERIFY(res && res->status == 502);
    m_server->faults().set(UploadRoutes::kImagePath,
                           *Fault::parse("refusal:上传服务维护中,times:1"));
    // The form has just one field and no sign, yet the fault's message is expected: the fault has
    // to act before the form is checked.
    res = c->Post(UploadRoutes::kImagePath, httplib::MultipartFormDataItems{{"id", "1", "", ""}});
    QVERIFY(res && res->status == 200);
    QCOMPARE(Json::parse(res->body)["msg"], Json("上传服务维护中"));
    m_server->faults().set(UploadRoutes::kVideoPath, *Fault::parse("http404,times:1"));
    res = c->Post(UploadRoutes::kVideoPath, httplib::MultipartFormDataItems{{"id", "1", "", ""}});
    QVERIFY(res && res->status == 404);
}

// Takes an order from creation through the cashier page to the credited coins, comparing the order
// list before and after.
void StandinDemoTest::cashierCompletesAnOrder() {
    const std::string token = login(1003);
    const Json e =
        callEnvelope(*m_server, "/api/order/createPaying",
                     {{"pay_way", "wechat"}, {"pay_type", "online"}, {"product_id", 12}}, token);
    QCOMPARE(e["status"], Json(1));
    const std::string payUrl = e["data"]["payUrl"];
    // The pay address has to lie on this file server, because its path is cut out by length below.
    QVERIFY(payUrl.rfind(m_server->filesUrl() + "/pay/", 0) == 0);
    QCOMPARE(callEnvelope(*m_server, "/api/order/orderList",
                          {{"limit", 15}, {"page", 1}, {"type", "2"}},
                          token)["data"][0]["status_text"],
             Json("待支付"));
    // Read from the user store after the order was created, so the later difference is due to the
    // payment alone.
    const long long before = m_server->users().byUid(1003)->value("money", 0LL);
    const std::string path = payUrl.substr(m_server->filesUrl().size());
    // Opening the page only shows it; the POST to the same path is what completes the order.
    QCOMPARE(get(*m_server, path).status, 200);
    auto c = client(*m_server, filesPort(*m_server));
    auto res = c->Post(path.c_str(), "", "application/x-www-form-urlencoded");
    QVERIFY(res && res->status == 200);
    // Product 12 credits 550 coins; a change to that product in the demo content must be followed
    // here.
    QCOMPARE(m_server->users().byUid(1003)->value("money", 0LL), before + 550);
    QCOMPARE(callEnvelope(*m_server, "/api/order/orderList",
                          {{"limit", 15}, {"page", 1}, {"type", "2"}},
                          token)["data"][0]["status_text"],
             Json("已完成"));
    // A completed order can no longer be paid: its address now answers 404.
    res = c->Post(path.c_str(), "", "application/x-www-form-urlencoded");
    QVERIFY(res && res->status == 404);
    // The same product cannot be paid for with "money", the user's own coins.
    QCOMPARE(callEnvelope(*m_server, "/api/order/createPaying",
                          {{"pay_way", "money"}, {"pay_type", "online"}, {"product_id", 12}},
                          token)["status"],
             Json(0));
}

// Starts a second server without the demo content, beside the shared one, and checks how little it
// then answers.
void StandinDemoTest::demoOff() {
    StandinServer::Options options;
    options.lines = 1;
    options.demo = false;
    StandinServer bare(options);
    std::string error;
    QVERIFY2(bare.start(&error), error.c_str());
    // Three routes remain in this mode. A route added for use without the demo content has to be
    // counted here.
    QCOMPARE(bare.routes().paths().size(), size_t(3));
    // content() is null in this mode, so code that serves both modes has to test it before use.
    QVERIFY(!bare.content());
    QCOMPARE(callEnvelope(bare, "/api/home/config", Json::object())["status"], Json(1));
    const Answer a = call(bare, "/api/contents/list_category", Json::object());
    // An unknown operation gives HTTP 404 but still carries an enciphered envelope with status 0,
    // so the program can read the refusal in its usual way.
    QCOMPARE(a.status, 404);
    QCOMPARE(envelope(a)["status"], Json(0));
}

QTEST_GUILESS_MAIN(StandinDemoTest)
#include "test_standin_demo.moc"
