/*
 * Checks how the models convert from and to JSON: full samples, missing or null keys, values of
 * the wrong kind, and the reply envelope around them. The tests name a model by text; convert()
 * finds it in a table and runs fromJson followed by toJson, so one test body serves many models.
 * Samples are cut from fixture files by JSON pointer and changed in memory. Results are compared
 * as written text, because Json's own comparison calls 10 and 10.0 equal while these models must
 * tell integers from reals.
 */
#include "model/config_model.h"
#include "model/response_model.h"
#include "model/sysnotice_model.h"
#include "model/user_model.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <functional>

namespace {

using RoundTrip = std::function<std::optional<Json>(const Json&)>;

// Gives every model the same signature, so they fit in one table. An empty result means fromJson
// refused the map; toJson has no failure of its own.
template <class M> std::optional<Json> roundTrip(const Json& map) {
    std::optional<M> model = M::fromJson(map);
    if (!model)
        return std::nullopt;
    return model->toJson();
}

// Converts `map` with the model named `model` and gives back its toJson, or nothing on failure.
std::optional<Json> convert(const QString& model, const Json& map) {
    // A model must be listed here before a row can name it, and in addSampleRows() to get the
    // round trip and null key tests.
    static const QHash<QString, RoundTrip> table = {
        {"UserModel", roundTrip<UserModel>},
        {"ShareModel", roundTrip<ShareModel>},
        {"ActivityModel", roundTrip<ActivityModel>},
        {"CreateContentModel", roundTrip<CreateContentModel>},
        {"ImChatModel", roundTrip<ImChatModel>},
        {"ConfigModel", roundTrip<ConfigModel>},
        {"BconfModel", roundTrip<BconfModel>},
        {"AdsModel", roundTrip<AdsModel>},
        {"AlertAdsModel", roundTrip<AlertAdsModel>},
        {"VersionModel", roundTrip<VersionModel>},
        {"HelpModel", roundTrip<HelpModel>},
        {"ItemsModel", roundTrip<ItemsModel>},
        {"SysNoticeModel", roundTrip<SysNoticeModel>},
        {"NoticeFeedModel", roundTrip<NoticeFeedModel>},
    };
    auto it = table.constFind(model);
    // A misspelt name stops the run. Returning nothing would look like a refused conversion, and
    // the wrong kind test would count that as a pass.
    if (it == table.constEnd())
        qFatal("unknown model %s", qPrintable(model));
    return (*it)(map);
}

Json fixture(const QString& name) {
    QFile file(QStringLiteral(VEXA_TEST_DATA_DIR "/models/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return Json::parse(file.readAll().toStdString());
}

// The part of a fixture that one model converts, found by JSON pointer.
Json sample(const QString& name, const QString& pointer) {
    // at() throws when the path does not exist in the fixture, and an empty pointer selects the
    // whole document. "/help/0/items/0" takes the first item of the first help entry.
    return fixture(name).at(Json::json_pointer(pointer.toStdString()));
}

Json parse(const QString& text) {
    return Json::parse(text.toStdString());
}

QString dump(const Json& json) {
    return QString::fromStdString(json.dump());
}

QStringList keysOf(const Json& map) {
    // The keys come in stored order, so comparing two lists also compares the order.
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// Every model with a complete sample taken from the fixtures.
void addSampleRows() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("pointer");
    // Columns are model, fixture file and pointer, and the model doubles as row name. Two tests
    // share the table: a sample must list the keys its model writes, in the order it writes them,
    // or the comparisons in both fail.
    const char* rows[][3] = {
        {"UserModel", "user", ""},
        {"ShareModel", "user", "/share"},
        {"ActivityModel", "user", "/navigation"},
        {"CreateContentModel", "user", "/create_content"},
        {"ImChatModel", "user", "/chat"},
        {"ConfigModel", "config", ""},
        {"BconfModel", "config", "/config"},
        {"AdsModel", "config", "/ads"},
        {"AlertAdsModel", "config", "/pop_ads/0"},
        {"VersionModel", "config", "/versionMsg"},
        {"HelpModel", "config", "/help/0"},
        {"ItemsModel", "config", "/help/0/items/0"},
        {"SysNoticeModel", "sysnotice", ""},
        {"NoticeFeedModel", "sysnotice", "/feed"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

// What toJson should give for `map`: the map itself, less the keys a model never writes.
Json written(const QString& model, Json map) {
    // navigation is checked when a user is read, as a row of the wrong kind test shows, but toJson
    // leaves it out.
    if (model == "UserModel")
        map.erase("navigation");
    return map;
}

} // namespace

class CoreModelsTest : public QObject {
    Q_OBJECT

private slots:
    void fullSampleRoundTrips_data() { addSampleRows(); }
    void fullSampleRoundTrips();
    void nullKeysGiveDefaults_data() { addSampleRows(); }
    void nullKeysGiveDefaults();
    void defaults_data();
    void defaults();
    void wrongKindFailsWholeConversion_data();
    void wrongKindFailsWholeConversion();
    void invitedByKeepsTextForm_data();
    void invitedByKeepsTextForm();
    void responseEnvelope_data();
    void responseEnvelope();
    void rawResponseMovesData();
};

void CoreModelsTest::fullSampleRoundTrips() {
    QFETCH(QString, model);
    QFETCH(QString, fixture);
    QFETCH(QString, pointer);
    const Json input = sample(fixture, pointer);

    const std::optional<Json> out = convert(model, input);
    QVERIFY(out);
    // The dump compares keys, their order, every value and its kind (10 and 10.0 differ).
    QCOMPARE(dump(*out), dump(written(model, input)));
}

void CoreModelsTest::nullKeysGiveDefaults() {
    QFETCH(QString, model);
    QFETCH(QString, fixture);
    QFETCH(QString, pointer);
    const Json input = sample(fixture, pointer);

    // Two inputs are built from the sample: one with the values at its top level set to null, the
    // other with those keys left out. Both must convert to the same defaults.
    Json nulls = input;
    Json absent = Json::object();
    for (auto& [key, value] : nulls.items()) {
        // The id of a feed entry is required, so it keeps its value in both inputs; with it null
        // or absent the conversion would fail and there would be no defaults to compare.
        if (model == "NoticeFeedModel" && key == "id")
            absent[key] = value;
        else
            value = nullptr;
    }

    const std::optional<Json> fromNulls = convert(model, nulls);
    const std::optional<Json> fromAbsent = convert(model, absent);
    QVERIFY(fromNulls);
    QVERIFY(fromAbsent);
    QCOMPARE(dump(*fromNulls), dump(*fromAbsent));
    // Keys that were not sent are still written, in the same order as for a full sample.
    QCOMPARE(keysOf(*fromAbsent), keysOf(written(model, input)));
}

void CoreModelsTest::defaults_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // keys of toJson that must have these values

    // Nested models that were not sent come out as null, not as empty maps. work_score is text and
    // starts as "0.0", unlike the numeric fields around it.
    QTest::newRow("user empty") << "UserModel"
                                << "{}"
                                << R"({"uid":0,"nickname":"","invited_by":"","money":0,
                                       "new_user":false,"share":null,"create_content":null,
                                       "chat":null,"work_score":"0.0","is_follow":0})";
    // Must come back as 10, not as 10.0.
    QTest::newRow("user money int") << "UserModel"
                                    << R"({"money":10})"
                                    << R"({"money":10})";
    QTest::newRow("user money negative") << "UserModel"
                                         << R"({"money":-5})"
                                         << R"({"money":-5})";
    // The largest and smallest 64-bit signed values, which would lose digits if they passed
    // through a double.
    QTest::newRow("user int64 bounds")
        << "UserModel"
        << R"({"money":9223372036854775807,"coins":-9223372036854775808})"
        << R"({"money":9223372036854775807,"coins":-9223372036854775808})";
    // An empty map is not the same as a missing one: it gives a share whose texts are empty, where
    // "user empty" expects null.
    QTest::newRow("user empty share")
        << "UserModel"
        << R"({"share":{}})"
        << R"({"share":{"aff_code":"","share_url":"","share_text":""}})";
    QTest::newRow("user work_score kept") << "UserModel"
                                          << R"({"work_score":"4.5"})"
                                          << R"({"work_score":"4.5"})";
    // These three fields take a value of whatever kind and give it back untouched: a number, a
    // text and a mixed list here.
    QTest::newRow("activity any kinds") << "ActivityModel"
                                        << R"({"ad_big":5,"ad1":"x","ad2":[1,{"a":true}]})"
                                        << R"({"ad_big":5,"ad1":"x","ad2":[1,{"a":true}]})";
    QTest::newRow("activity empty") << "ActivityModel"
                                    << "{}"
                                    << R"({"ad_big":null,"ad1":null,"ad2":null})";
    // Height and width start at 100 when they are not sent, while visible_type starts at 0.
    QTest::newRow("pop-up sizes") << "AlertAdsModel"
                                  << R"({"id":3,"title":"公告"})"
                                  << R"({"id":3,"title":"公告","visible_type":0,"type":"",
                                         "height":100,"width":100})";
    // Missing lists become empty lists, while missing single objects stay null.
    QTest::newRow("config empty")
        << "ConfigModel"
        << "{}"
        << R"({"timestamp":0,"help":[],"config":null,"pop_ads":[],"versionMsg":null,
               "ads":null,"community_sort_tab":[],"community_config":[],"rank_config":[]})";
    QTest::newRow("config empty lists") << "ConfigModel"
                                        << R"({"help":[],"pop_ads":[]})"
                                        << R"({"help":[],"pop_ads":[]})";
    QTest::newRow("bconf empty") << "BconfModel"
                                 << "{}"
                                 << R"({"lines_url":[],"img_base":"","proxy_join_num":0})";
    QTest::newRow("help empty") << "HelpModel"
                                << "{}"
                                << R"({"items":[],"type":0,"name":""})";
    QTest::newRow("notice without texts")
        << "NoticeFeedModel"
        << R"({"id":7})"
        << R"({"id":7,"uuid":null,"question":null,"help_type":null,"status":0,
               "created_at":null,"is_replay":0})";
    // An empty question stays an empty text; in the row above, a missing one is null. The model
    // must keep the two apart.
    QTest::newRow("notice empty question") << "NoticeFeedModel"
                                           << R"({"id":7,"question":""})"
                                           << R"({"question":""})";
    QTest::newRow("notice help_type any") << "NoticeFeedModel"
                                          << R"({"id":7,"help_type":"账号"})"
                                          << R"({"help_type":"账号"})";
    QTest::newRow("sysnotice empty")
        << "SysNoticeModel"
        << "{}"
        << R"({"systemNoticeCount":0,"feedCount":0,"systemNotice":null,"feed":null})";
}

void CoreModelsTest::defaults() {
    QFETCH(QString, model);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const std::optional<Json> out = convert(model, parse(input));
    QVERIFY(out);
    const Json wanted = parse(expected);
    // Walks the expected keys alone, so a row can name just the values it is about. The text
    // comparison also catches a 0 that turned into 0.0 or "0".
    for (const auto& [key, value] : wanted.items()) {
        QVERIFY2(out->contains(key), key.c_str());
        QCOMPARE(dump(out->at(key)), dump(value));
    }
}

void CoreModelsTest::wrongKindFailsWholeConversion_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("patch"); // where, inside the sample
    QTest::addColumn<QString>("value"); // JSON text, or <absent> to remove the key

    // Fills the columns that are the same for a group of rows. The patch is a pointer inside the
    // sample and the value is JSON text, so a string value needs its own quotes.
    auto user = [](const char* name, const char* patch, const char* value) {
        QTest::newRow(name) << "UserModel"
                            << "user"
                            << "" << patch << value;
    };
    // Refused although it is a whole number: what counts is the kind, not the value.
    user("money real 10.0", "/money", "10.0");
    user("money real 1.5", "/money", "1.5");
    user("money string", "/money", R"("10")");
    // This is 2^64 - 1, a proper integer in JSON but beyond the signed 64-bit range, so it must be
    // refused and not wrap round to -1.
    user("money beyond int64", "/money", "18446744073709551615");
    user("uid bool", "/uid", "true");
    user("nickname number", "/nickname", "123");
    user("work_score number", "/work_score", "4.8");
    user("new_user int", "/new_user", "1");
    user("new_user string", "/new_user", R"("false")");
    user("last key real", "/is_follow", "1.0");
    user("share string", "/share", R"("LXY582301")");
    user("share list", "/share", "[]");
    // A fault inside a nested model must fail the outer one too, and not leave share as null.
    user("share deep number", "/share/aff_code", "582301");
    user("chat deep bool", "/chat/token", "false");
    user("create_content deep string", "/create_content/allow", R"("1")");
    user("navigation not a map", "/navigation", R"("none")");
    // An empty patch points at the root, so the whole sample is replaced by the value.
    user("user is a list", "", "[]");
    user("user is a number", "", "42");

    auto config = [](const char* name, const char* patch, const char* value) {
        QTest::newRow(name) << "ConfigModel"
                            << "config"
                            << "" << patch << value;
    };
    config("timestamp real", "/timestamp", "1718265600.0");
    config("lines_url number item", "/config/lines_url/1", "3");
    // Null is accepted for the list as a whole, which then becomes empty, but not for an item
    // within it.
    config("lines_url null item", "/config/lines_url/0", "null");
    config("lines_url not a list", "/config/lines_url", R"("https://api1.orvane.net")");
    config("config is a list", "/config", "[]");
    config("help not a list", "/help", "{}");
    config("help item not a map", "/help/1", R"("充值")");
    config("help item null", "/help/0", "null");
    // The fault sits in an item list inside a help list inside the config, so the failure has to
    // pass up through three models.
    config("deep real in nested list", "/help/1/items/1/views", "1.5");
    config("deep number for text", "/help/0/items/2/question", "42");
    config("pop-up height string", "/pop_ads/1/height", R"("100")");
    config("version must bool", "/versionMsg/must", "true");
    config("ads id string", "/ads/id", R"("88")");
    config("raw list not a list", "/community_config", R"({"id":1})");
    config("rank_config string", "/rank_config", R"("日榜")");

    auto notice = [](const char* name, const char* patch, const char* value) {
        QTest::newRow(name) << "SysNoticeModel"
                            << "sysnotice"
                            << "" << patch << value;
    };
    // The required id is tested both removed and null; neither may fall back to a default.
    notice("feed without id", "/feed/id", "<absent>");
    notice("feed id null", "/feed/id", "null");
    notice("notice id string", "/systemNotice/id", R"("9031")");
    notice("count real", "/feedCount", "1.0");
    notice("question number", "/feed/question", "12");
    notice("feed not a map", "/feed", "true");

    // The last two rows start from an inner model, to show that it refuses bad input by itself and
    // not just through its parent.
    QTest::newRow("bconf lines_url string") << "BconfModel"
                                            << "config"
                                            << "/config"
                                            << "/lines_url"
                                            << R"("a")";
    QTest::newRow("items views real") << "ItemsModel"
                                      << "config"
                                      << "/help/0/items/0"
                                      << "/views"
                                      << "15230.0";
}

void CoreModelsTest::wrongKindFailsWholeConversion() {
    QFETCH(QString, model);
    QFETCH(QString, fixture);
    QFETCH(QString, pointer);
    QFETCH(QString, patch);
    QFETCH(QString, value);

    // The untouched sample is known to convert from fullSampleRoundTrips, so a refusal here can be
    // put down to the patch.
    Json input = sample(fixture, pointer);
    const Json::json_pointer where(patch.toStdString());
    // The marker is not valid JSON, so it cannot clash with a real value. To remove a key, its
    // parent has to be found first: "/feed/id" becomes "/feed", from which "id" is erased.
    if (value == "<absent>")
        input.at(where.parent_pointer()).erase(where.back());
    else
        input[where] = parse(value);

    QVERIFY(!convert(model, input));
}

// invited_by accepts values of different kinds and keeps them as text: a string stays as it is,
// without quotes, null or a missing key becomes empty, and other kinds become their JSON text.
void CoreModelsTest::invitedByKeepsTextForm_data() {
    QTest::addColumn<QString>("value"); // JSON text, or <absent>
    QTest::addColumn<QString>("text");

    QTest::newRow("absent") << "<absent>"
                            << "";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("text") << R"("417760")"
                          << "417760";
    QTest::newRow("chinese text") << R"("林小雨")"
                                  << "林小雨";
    QTest::newRow("empty text") << R"("")"
                                << "";
    QTest::newRow("integer") << "12345"
                             << "12345";
    QTest::newRow("negative") << "-7"
                              << "-7";
    // The same number is refused for money, but here it is held as text and need not fit 64 signed
    // bits.
    QTest::newRow("unsigned beyond int64") << "18446744073709551615"
                                           << "18446744073709551615";
    QTest::newRow("real") << "12.5"
                          << "12.5";
    QTest::newRow("bool") << "true"
                          << "true";
    // The text is the compact form, with the keys in the order sent and the Chinese characters not
    // escaped.
    QTest::newRow("map") << R"({"aff":12,"name":"小雨"})"
                         << R"({"aff":12,"name":"小雨"})";
    QTest::newRow("list") << R"([1,"a"])"
                          << R"([1,"a"])";
}

void CoreModelsTest::invitedByKeepsTextForm() {
    QFETCH(QString, value);
    QFETCH(QString, text);

    Json input = {{"uid", 1}};
    if (value != "<absent>")
        input["invited_by"] = parse(value);

    const std::optional<UserModel> user = UserModel::fromJson(input);
    QVERIFY(user);
    QCOMPARE(user->invited_by, text);
    const Json out = user->toJson();
    // The original kind is not restored: 12345 is written back as the string "12345".
    QVERIFY(out.at("invited_by").is_string());
    QCOMPARE(QString::fromStdString(out.at("invited_by").get<std::string>()), text);
}

namespace {
// A common shape for the results of readResponse, which come from different reply types; data
// holds the payload turned back into JSON.
struct Outcome {
    qint64 status;
    QString msg;
    Json data;
};

// Reads the body as the reply type that kind selects. An empty result means that the envelope or
// its payload was refused.
std::optional<Outcome> readResponse(const QString& kind, const Json& body) {
    auto outcome = [](const auto& reply) -> std::optional<Outcome> {
        if (!reply)
            return std::nullopt;
        // Raw replies hold plain Json, which has no toJson. As the lambda is generic, the branch
        // not taken is dropped for that type; an ordinary if would not compile.
        if constexpr (std::is_same_v<decltype(reply->data), Json>)
            return Outcome{reply->status, reply->msg, reply->data};
        else
            return Outcome{reply->status, reply->msg, reply->data.toJson()};
    };
    if (kind == "raw")
        return outcome(RawResponseModel::fromJson(body));
    // The typed envelope is handed the function that converts its payload; the raw one has no need
    // of it.
    if (kind == "user")
        return outcome(ResponseModel<UserModel>::fromJson(body, UserModel::fromJson));
    if (kind == "sysnotice")
        return outcome(ResponseModel<SysNoticeModel>::fromJson(body, SysNoticeModel::fromJson));
    if (kind == "config")
        return outcome(ResponseModel<ConfigModel>::fromJson(body, ConfigModel::fromJson));
    // qFatal does not return, so no value is needed after it.
    qFatal("unknown reply kind %s", qPrintable(kind));
}
} // namespace

void CoreModelsTest::responseEnvelope_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("msg");

    // Rows that expect a refusal leave out status and msg, since the test returns before comparing
    // them. Rows that convert rely on the same defaults when they expect 0 or an empty text.
    auto row = [](const char* name, const char* kind, const char* body, bool converts,
                  qint64 status = 0, const char* msg = "") {
        QTest::newRow(name) << kind << body << converts << status << QString::fromUtf8(msg);
    };
    row("data null", "raw", R"({"status":1,"msg":"","data":null})", true, 1);
    row("refusal", "raw", R"({"status":0,"msg":"余额不足，请先充值","data":null})", true, 0,
        "余额不足，请先充值");
    row("other status", "raw", R"({"status":2,"msg":"请稍后再试"})", true, 2, "请稍后再试");
    // An envelope with no keys still converts, with status 0 and an empty message.
    row("empty envelope", "raw", "{}", true);
    row("data list", "raw", R"({"status":1,"data":[{"id":1},"二"]})", true, 1);
    // The raw form takes data of different kinds, here a bare text and in the row above a list.
    row("data token text", "raw", R"({"status":1,"msg":"登录成功","data":"tok-9f2c"})", true, 1,
        "登录成功");
    row("flags of right kind", "raw", R"({"status":1,"crypt":true,"isVip":false})", true, 1);
    // Null flags count as not sent, whereas the next two rows show that a value which is no bool
    // fails the envelope.
    row("flags null", "raw", R"({"status":1,"crypt":null,"isVip":null,"msg":null})", true, 1);
    row("crypt text", "raw", R"({"status":1,"crypt":"yes"})", false);
    row("isVip int", "raw", R"({"status":1,"isVip":1})", false);
    row("status text", "raw", R"({"status":"1"})", false);
    row("status real", "raw", R"({"status":1.0})", false);
    row("msg number", "raw", R"({"status":0,"msg":404})", false);
    row("body a list", "raw", R"([{"status":1}])", false);
    row("body a text", "raw", R"("ok")", false);
    row("user", "user",
        R"({"status":1,"msg":"","data":{"uid":1024876,"nickname":"林小雨","money":1280}})", true,
        1);
    // A status of 0 does not stop the payload from being converted, as long as data is there and
    // fits the model.
    row("guest on refusal", "user", R"({"status":0,"msg":"token无效","data":{"uid":0}})", true, 0,
        "token无效");
    row("user data a number", "user", R"({"status":1,"data":5})", false);
    // A typed reply needs its data: null or absent fails here, although the raw form accepts both.
    row("user data null", "user", R"({"status":1,"data":null})", false);
    row("user data absent", "user", R"({"status":1})", false);
    row("user money real", "user", R"({"status":1,"data":{"money":10.0}})", false);
    // The payload is fine by itself; the bad flag alone must refuse the whole reply.
    row("user good but crypt bad", "user", R"({"status":1,"crypt":"yes","data":{"uid":1}})", false);
    // The missing id lies one level down, in systemNotice, and fails the envelope as well.
    row("notice without id", "sysnotice",
        R"({"status":1,"data":{"systemNoticeCount":1,"systemNotice":{"question":"审核通过"}}})",
        false);
    row("notice counts", "sysnotice", R"({"status":1,"data":{"feedCount":3}})", true, 1);
    row("config bad line", "config", R"({"status":1,"data":{"config":{"lines_url":[1]}}})", false);
    // A config without its nested settings is still a valid payload, since they may be missing.
    row("config without settings", "config", R"({"status":1,"data":{"timestamp":5}})", true, 1);
}

void CoreModelsTest::responseEnvelope() {
    QFETCH(QString, kind);
    QFETCH(QString, body);
    QFETCH(bool, converts);
    QFETCH(qint64, status);
    QFETCH(QString, msg);

    const Json input = parse(body);
    const std::optional<Outcome> reply = readResponse(kind, input);
    QCOMPARE(bool(reply), converts);
    // For rows that expect a refusal, the comparison above was the whole test, and there is
    // nothing to read from reply.
    if (!reply)
        return;
    QCOMPARE(reply->status, status);
    QCOMPARE(reply->msg, msg);
    // Some raw rows send no data at all, so the lookup must also work for a missing key, where
    // at() would throw.
    const Json& data = JsonReader::valueOf(input, "data");
    if (kind == "raw") {
        QCOMPARE(dump(reply->data), dump(data));
    } else {
        // The converted payload carries what was sent under "data".
        for (const auto& [key, value] : data.items())
            QCOMPARE(dump(reply->data.at(key)), dump(value));
    }
}

void CoreModelsTest::rawResponseMovesData() {
    // A whole config serves as payload, so that a value lost from a nested list or map would show
    // in the comparison.
    const Json body = Json::object({{"status", 1}, {"msg", "成功"}, {"data", fixture("config")}});

    const std::optional<RawResponseModel> copied = RawResponseModel::fromJson(body);
    // Json(body) makes a temporary copy, and that copy is what gets given away. body stays
    // complete and can serve as reference for both results below.
    const std::optional<RawResponseModel> moved = RawResponseModel::fromJson(Json(body));
    QVERIFY(copied && moved);
    QCOMPARE(moved->status, 1);
    QCOMPARE(moved->msg, QStringLiteral("成功"));
    QCOMPARE(dump(moved->data), dump(body.at("data")));
    // Passing a temporary must make no difference to the result compared with passing a constant.
    QCOMPARE(dump(copied->data), dump(moved->data));

    Json bad = body;
    // The payload is still good, so the refusal comes from the flag, and it must also happen when
    // the body is handed over by move.
    bad["isVip"] = "no";
    QVERIFY(!RawResponseModel::fromJson(std::move(bad)));
    QVERIFY(!RawResponseModel::fromJson(Json::array()));
}

QTEST_GUILESS_MAIN(CoreModelsTest)
#include "core_models_test.moc"
