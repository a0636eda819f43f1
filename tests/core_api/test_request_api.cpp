#include "api/request_api.h"
#include "core/catch_all_routes.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "store/base_store.h"
#include "store/kv_box.h"
#include "store/vexa_token.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RequestApiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sendsOperation_data();
    void sendsOperation();
    void operationListAgreesWithCalls();
    void sendsNothingWithoutValues();

    void configStoresEndpoints();
    void configWithoutGeneralSettingsEmptiesEndpoints();
    void failedConfigLeavesStore();
    void userInfoStoresUser();
    void userWithNullDataLeavesStore();
    void systemNoticeNotifies();
    void paymentStoresBalance_data();
    void paymentStoresBalance();
    void writersRunAfterThePageCloses_data();
    void writersRunAfterThePageCloses();

private:
    Json expectedParams(const Json& keys) const;

    // Declared before the server and the settings box, so it is destroyed after them. The folder
    // goes away only when the box inside it is closed.
    QTemporaryDir m_dir;
    std::unique_ptr<StandinServer> m_server;
    // Owned here, while AppGlobal::settingsBox holds a bare pointer to it between initTestCase and
    // cleanupTestCase.
    std::unique_ptr<KvBox> m_settings;
};

namespace {

// Written into the settings box once and then expected in the parameters of each request. The
// server does not know it, so user requests are answered with the guest.
constexpr const char* kToken = "api-test-token";
// An upper limit in milliseconds. The waits end as soon as their condition holds, so a passing run
// does not take this long.
constexpr int kWaitMs = 15000;

/// What a call handed back: nullopt for null, else the status of the model.
struct Outcome {
    // Kept apart from `status`, because a call that hands back null has finished too and leaves
    // `status` empty.
    bool finished = false;
    // Counts the callbacks rather than noting that one came, so that a second answer to the same
    // call shows.
    int calls = 0;
    std::optional<qint64> status;
};

using Report = std::function<void(std::optional<qint64>)>;

// Turns a plain status report into the typed callback a request function expects, so one table can
// hold calls with different models. A refusal with status 0 is reported as 0 and a null model as
// nullopt, which keeps the two apart. The report is captured by value, as the answer comes after
// the maker has returned.
template <class T> ApiDone<T> reporting(Report report) {
    return [report](std::optional<ResponseModel<T>> model) {
        report(model ? std::optional<qint64>(model->status) : std::nullopt);
    };
}

// The same for calls that hand over their data as plain JSON. Calls with a model of their own use
// reporting with that type instead.
RawDone raw(Report report) {
    return reporting<Json>(std::move(report));
}

/// One call of the table: how to make it and the call's own keys it must send.
struct Row {
    // The tag of the test row. It tells variants of one function apart, such as "reqJoinClub" and
    // "reqJoinClub without post".
    const char* name;
    // The name looked up in the JSON list of operations. Several rows may share it.
    const char* function;
    const char* path;
    std::function<void(QObject*, Report)> call;
    // A JSON object written as text, with the keys in the order they must be sent. The parameters
    // shared by all requests are left out, since expectedParams puts them in front.
    const char* keys;
};

// Wraps a call in a lambda without captures, so `expr` can use its two parameters `ctx` and `out`,
// literals and things of namespace scope, but no locals of a test. Commas within parentheses are
// fine. A bare comma outside them, as in a template argument list, would split the macro argument.
#define CALL(expr) [](QObject* ctx, Report out) { expr; }

// Throws on malformed text, so a typing error in a row or a canned reply ends in an exception and
// not in an empty value.
Json j(const char* text) {
    return Json::parse(text);
}

// Built on first use and kept for the whole run, so references and indexes into it stay valid. The
// keys also pin defaults and omissions. reqCateByIdToList without a page must send page 1, and
// reqUpdateUserInfo with only a nickname must send empty texts for the others. reqSerieUnlock is
// given 601 and 50, yet only 601 is sent. A new request function needs a row here and an entry in
// the JSON list, or operationListAgreesWithCalls fails.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // Account
        {"reqLoginByAccount", "reqLoginByAccount", "/api/account/loginByPassword",
         CALL(reqLoginByAccount("demo_user", "密码Pass1", ctx, raw(out))),
         R"({"username":"demo_user","password":"密码Pass1"})"},
        {"reqLoginByReg", "reqLoginByReg", "/api/account/registerByPassword",
         CALL(reqLoginByReg("new_user", "Pass2", ctx, raw(out))),
         R"({"username":"new_user","password":"Pass2"})"},
        {"reqEmailCode", "reqEmailCode", "/api/account/sendEmailCode",
         CALL(reqEmailCode("reader@example.com", ctx, raw(out))),
         R"({"username":"reader@example.com"})"},
        {"reqValEmailCode", "reqValEmailCode", "/api/account/validateEmailCode",
         CALL(reqValEmailCode("reader@example.com", "123456", ctx, raw(out))),
         R"({"username":"reader@example.com","code":"123456"})"},
        {"reqBindEmail", "reqBindEmail", "/api/account/bindEmail",
         CALL(reqBindEmail("reader@example.com", "654321", ctx, raw(out))),
         R"({"email":"reader@example.com","code":"654321"})"},
        {"reqBindReEmail", "reqBindReEmail", "/api/account/changeEmail",
         CALL(reqBindReEmail("new@example.com", "111222", ctx, raw(out))),
         R"({"email":"new@example.com","code":"111222"})"},
        // Recommended apps
        {"reqAppCategory", "reqAppCategory", "/api/app/index", CALL(reqAppCategory(ctx, raw(out))),
         "{}"},
        {"reqApps", "reqApps", "/api/app/list", CALL(reqApps(7, 2, "ix-20", ctx, raw(out))),
         R"({"id":7,"page":2,"limit":15,"last_ix":"ix-20"})"},
        // Community
        {"reqAllCate", "reqAllCate", "/api/community/list_cate", CALL(reqAllCate(ctx, raw(out))),
         "{}"},
        {"reqCateByIdToList", "reqCateByIdToList", "/api/community/list_topic",
         CALL(reqCateByIdToList(3, 2, ctx, raw(out))), R"({"cate_id":3,"page":2})"},
        {"reqCateByIdToList without page", "reqCateByIdToList", "/api/community/list_topic",
         CALL(reqCateByIdToList(3, std::nullopt, ctx, raw(out))), R"({"cate_id":3,"page":1})"},
        {"reqTopicDetail", "reqTopicDetail", "/api/community/topic_detail",
         CALL(reqTopicDetail("42", ctx, raw(out))), R"({"topic_id":"42"})"},
        {"reqTopicPostList", "reqTopicPostList", "/api/community/list_topic_post",
         CALL(reqTopicPostList(42, "hot", 2, ctx, raw(out))),
         R"({"topic_id":42,"cate":"hot","page":2})"},
        {"reqHomePostList", "reqHomePostList", "/api/community/list_construct",
         CALL(reqHomePostList("follow", Json("hot"), 5, 3, ctx, raw(out))),
         R"({"type":"follow","sort":"hot","category_id":5,"page":3})"},
        {"reqHomePostList without sort", "reqHomePostList", "/api/community/list_construct",
         CALL(reqHomePostList("recommend", std::nullopt, 0, 1, ctx, raw(out))),
         R"({"type":"recommend","sort":"new","category_id":0,"page":1})"},
        {"reqPostUserContent", "reqPostUserContent", "/api/community/create_post",
         CALL(reqPostUserContent("42", "标题", "正文内容", 1, ctx, raw(out))),
         R"({"topic_id":"42","title":"标题","content":"正文内容","is_subscribe":1})"},
        {"reqPostDetailContent", "reqPostDetailContent", "/api/community/post_detail",
         CALL(reqPostDetailContent("1001", ctx, raw(out))), R"({"id":"1001"})"},
        {"reqPostDetailComment", "reqPostDetailComment", "/api/community/post_comments_v1",
         CALL(reqPostDetailComment("1001", 1, ctx, raw(out))),
         R"({"id":"1001","page":1,"limit":15})"},
        {"reqPostReplayComment", "reqPostReplayComment", "/api/community/create_comment",
         CALL(reqPostReplayComment("1001", 0, "好帖", Json(R"([{"media_url":"/a.jpg","type":1}])"),
                                   ctx, raw(out))),
         R"({"post_id":"1001","comment_id":0,"content":"好帖",)"
         R"("medias":"[{\"media_url\":\"/a.jpg\",\"type\":1}]"})"},
        {"reqPostReplayComment without medias", "reqPostReplayComment",
         "/api/community/create_comment",
         CALL(reqPostReplayComment(1001, 88, "回复", std::nullopt, ctx, raw(out))),
         R"({"post_id":1001,"comment_id":88,"content":"回复","medias":""})"},
        {"reqPostReplayList", "reqPostReplayList", "/api/community/comments_v1",
         CALL(reqPostReplayList("88", 2, ctx, raw(out))),
         R"({"comment_id":"88","page":2,"limit":15})"},
        {"reqPostLikeComment", "reqPostLikeComment", "/api/community/like_comment",
         CALL(reqPostLikeComment(88, ctx, raw(out))), R"({"comment_id":88})"},
        {"reqCommunityLike", "reqCommunityLike", "/api/community/like",
         CALL(reqCommunityLike("1001", ctx, raw(out))), R"({"type":"post","id":"1001"})"},
        {"reqPostCollect", "reqPostCollect", "/api/community/favorite",
         CALL(reqPostCollect("1001", ctx, raw(out))), R"({"id":"1001"})"},
        {"reqSearchPosts", "reqSearchPosts", "/api/community/search",
         CALL(reqSearchPosts("旅行", 1, ctx, raw(out))),
         R"({"word":"旅行","page":1,"last_ix":"0","limit":15})"},
        {"reqPostCollectList", "reqPostCollectList", "/api/community/list_favorite",
         CALL(reqPostCollectList(2, "ix-9", ctx, raw(out))), R"({"page":2,"lastIx":"ix-9"})"},
        {"minePostCommentsList", "minePostCommentsList", "/api/community/list_my_comments",
         CALL(minePostCommentsList(1, ctx, raw(out))), R"({"page":1})"},
        {"reqPostStatusList", "reqPostStatusList", "/api/community/list_my_new",
         CALL(reqPostStatusList("pass", 1, 1, ctx, raw(out))),
         R"({"cate":"pass","is_subscribe":1,"page":1,"limit":15})"},
        {"reqOthersCenterPost", "reqOthersCenterPost", "/api/community/list_peer_posts",
         CALL(reqOthersCenterPost("10086", 1, "new", ctx, raw(out))),
         R"({"aff":"10086","page":1,"limit":15,"sort":"new","last_ix":""})"},
        {"bogglerScore", "bogglerScore", "/api/community/score",
         CALL(bogglerScore(10086, 4.0, ctx, raw(out))), R"({"aff":10086,"score":4.0})"},
        // Contents
        {"reqHomeCategory", "reqHomeCategory", "/api/contents/list_category",
         CALL(reqHomeCategory(ctx, raw(out))), "{}"},
        {"reqHomeCategoryList", "reqHomeCategoryList", "/api/contents/list_contents",
         CALL(reqHomeCategoryList(2, 1, ctx, raw(out))), R"({"mid":2,"page":1})"},
        {"reqLabelContent", "reqLabelContent", "/api/contents/list_contents_tag",
         CALL(reqLabelContent("15", 2, ctx, raw(out))), R"({"mid":"15","page":2})"},
        {"reqPastList", "reqPastList", "/api/contents/archives_v1",
         CALL(reqPastList("2024-05-01", 1, "0", ctx, raw(out))),
         R"({"date":"2024-05-01","page":1,"last_ix":"0"})"},
        {"reqPopularSearch", "reqPopularSearch", "/api/contents/search_options",
         CALL(reqPopularSearch(ctx, raw(out))), R"({"limit":20})"},
        {"reqSearchList", "reqSearchList", "/api/contents/search",
         CALL(reqSearchList("美食", 2, ctx, raw(out))),
         R"({"kwy":"美食","page":2,"last_ix":"0","limit":15})"},
        {"reqDetailContent", "reqDetailContent", "/api/contents/detail_content",
         CALL(reqDetailContent(501, ctx, raw(out))), R"({"cid":501})"},
        {"reqSerieDetail", "reqSerieDetail", "/api/contents/skits",
         CALL(reqSerieDetail("601", ctx, raw(out))), R"({"cid":"601"})"},
        {"reqPlotDetail", "reqPlotDetail", "/api/contents/bigEvent",
         CALL(reqPlotDetail(701, ctx, raw(out))), R"({"cid":701})"},
        {"reqArticeLike", "reqArticeLike", "/api/contents/trigger_like",
         CALL(reqArticeLike(501, ctx, raw(out))), R"({"cid":501})"},
        {"reqArticeCollect", "reqArticeCollect", "/api/contents/trigger_favorite",
         CALL(reqArticeCollect("501", ctx, raw(out))), R"({"cid":"501"})"},
        {"reqDetailComment", "reqDetailComment", "/api/contents/list_comments_v1",
         CALL(reqDetailComment(501, 1, "0", ctx, raw(out))),
         R"({"cid":501,"page":1,"last_ix":"0"})"},
        {"reqReplayComment", "reqReplayComment", "/api/contents/create_comment",
         CALL(reqReplayComment("501", "9001", "说得好", ctx, raw(out))),
         R"({"cid":"501","coid":"9001","text":"说得好"})"},
        {"reqReplayList", "reqReplayList", "/api/contents/list_reply_comments_v1",
         CALL(reqReplayList("501", "9001", 2, ctx, raw(out))),
         R"({"cid":"501","coid":"9001","page":2})"},
        {"reqArticleLikeComment", "reqArticleLikeComment", "/api/contents/like_comment",
         CALL(reqArticleLikeComment(9001, ctx, raw(out))), R"({"coid":9001})"},
        {"reqSerieUnlock", "reqSerieUnlock", "/api/contents/unlockSkits",
         CALL(reqSerieUnlock(601, 50, ctx, raw(out))), R"({"skits_id":601})"},
        {"reqSerieSingleUnlock", "reqSerieSingleUnlock", "/api/contents/unlockEpisode",
         CALL(reqSerieSingleUnlock(6011, 45, ctx, raw(out))), R"({"episode_id":6011})"},
        {"mineArticleCommentsList", "mineArticleCommentsList", "/api/contents/list_my_comments",
         CALL(mineArticleCommentsList(1, ctx, raw(out))), R"({"page":1})"},
        {"reqArticleCollectList", "reqArticleCollectList", "/api/contents/list_my_favorite",
         CALL(reqArticleCollectList(1, "0", ctx, raw(out))), R"({"page":1,"lastIx":"0"})"},
        // Home
        {"reqConfig", "reqConfig", "/api/home/config",
         CALL(reqConfig(ctx, reporting<ConfigModel>(out))), "{}"},
        {"reqAdClickCount", "reqAdClickCount", "/api/home/click_report",
         CALL(reqAdClickCount(12, 3, ctx, raw(out))), R"({"id":12,"type":3})"},
        {"reqReportLine", "reqReportLine", "/api/home/domainCheckReport",
         CALL(reqReportLine(j(R"([{"url":"https://a.example/api.php","code":0},)"
                              R"({"url":"https://b.example/api.php","code":204}])"),
                            ctx, raw(out))),
         R"({"list":[{"url":"https://a.example/api.php","code":0},)"
         R"({"url":"https://b.example/api.php","code":204}]})"},
        {"reqContactList", "reqContactList", "/api/home/getContactList",
         CALL(reqContactList(ctx, raw(out))), "{}"},
        {"reqR2Info", "reqR2Info", "/api/home/r2upload_info", CALL(reqR2Info(ctx, raw(out))), "{}"},
        {"reqOnExchange", "reqOnExchange", "/api/home/exchange",
         CALL(reqOnExchange("CDK-2024", ctx, raw(out))), R"({"cdk":"CDK-2024"})"},
        // Messages
        {"reqChatList", "reqChatList", "/api/message/feedback", CALL(reqChatList(1, ctx, raw(out))),
         R"({"page":1})"},
        {"reqSendContent", "reqSendContent", "/api/message/feeding",
         CALL(reqSendContent("你好", 1, ctx, raw(out))),
         R"({"content":"你好","type":1,"helpType":0})"},
        {"reqSystemNotice", "reqSystemNotice", "/api/message/getUnreadCount",
         CALL(reqSystemNotice(ctx, reporting<SysNoticeModel>(out))), "{}"},
        {"mineUserResetUnreadMsg", "mineUserResetUnreadMsg", "/api/message/reset_unread_msg",
         CALL(mineUserResetUnreadMsg(ctx, raw(out))), "{}"},
        // Orders
        {"reqProductOfVipOrGold", "reqProductOfVipOrGold", "/api/order/goodsList",
         CALL(reqProductOfVipOrGold(1, ctx, raw(out))), R"({"type":1})"},
        {"reqCreatePaying", "reqCreatePaying", "/api/order/createPaying",
         CALL(reqCreatePaying("alipay", 3, ctx, raw(out))),
         R"({"pay_way":"alipay","pay_type":"online","product_id":3})"},
        {"reqOrderExchange", "reqOrderExchange", "/api/order/exchange",
         CALL(reqOrderExchange(3, ctx, raw(out))), R"({"product_id":3})"},
        {"reqOrderList", "reqOrderList", "/api/order/orderList",
         CALL(reqOrderList(1, "vip", ctx, raw(out))), R"({"limit":15,"page":1,"type":"vip"})"},
        {"reqCashWithdrawList", "reqCashWithdrawList", "/api/order/listWithdraw",
         CALL(reqCashWithdrawList(j(R"({"page":1,"limit":10,"status":1})"), ctx, raw(out))),
         R"({"page":1,"limit":10,"status":1})"},
        {"reqIncomeApplyWithdraw", "reqIncomeApplyWithdraw", "/api/order/withdraw",
         CALL(reqIncomeApplyWithdraw(j(R"({"card_id":5,"amount":300,"withdraw_from":2})"), ctx,
                                     raw(out))),
         R"({"card_id":5,"amount":300,"withdraw_from":2})"},
        // Clubs
        {"reqSubscriptSet", "reqSubscriptSet", "/api/postclub/create_club",
         CALL(reqSubscriptSet("30", "80", "300", ctx, raw(out))),
         R"({"month":"30","quarter":"80","year":"300"})"},
        {"reqJoinClub", "reqJoinClub", "/api/postclub/join_club",
         CALL(reqJoinClub(10086, "month", 1001, 70, ctx, raw(out))),
         R"({"post_aff":10086,"type":"month","post_id":1001})"},
        {"reqJoinClub without post", "reqJoinClub", "/api/postclub/join_club",
         CALL(reqJoinClub(10086, "year", std::nullopt, 70, ctx, raw(out))),
         R"({"post_aff":10086,"type":"year","post_id":0})"},
        {"reqMineSubscribeList", "reqMineSubscribeList", "/api/postclub/list_subscribe",
         CALL(reqMineSubscribeList(1, ctx, raw(out))), R"({"page":1})"},
        // User
        {"reqUserInfo", "reqUserInfo", "/api/user/userInfo",
         CALL(reqUserInfo(ctx, reporting<UserModel>(out))), "{}"},
        {"reqUpdateUserInfo", "reqUpdateUserInfo", "/api/user/updateUserInfo",
         CALL(reqUpdateUserInfo(Json("新昵称"), Json("/upload/a.png"), ctx, raw(out))),
         R"({"nickname":"新昵称","thumb":"/upload/a.png","intro":""})"},
        {"reqUpdateUserInfo with only a nickname", "reqUpdateUserInfo", "/api/user/updateUserInfo",
         CALL(reqUpdateUserInfo(Json("只改昵称"), std::nullopt, ctx, raw(out))),
         R"({"nickname":"只改昵称","thumb":"","intro":""})"},
        {"reqInvitation", "reqInvitation", "/api/user/invitation",
         CALL(reqInvitation("AB12CD", ctx, raw(out))), R"({"aff_code":"AB12CD"})"},
        {"reqBloggerInfo", "reqBloggerInfo", "/api/user/zm_info",
         CALL(reqBloggerInfo(ctx, raw(out))), "{}"},
        {"userFollowOrNot", "userFollowOrNot", "/api/user/toggle_follow",
         CALL(userFollowOrNot(10086, ctx, raw(out))), R"({"aff":10086})"},
        {"reqMineFocusList", "reqMineFocusList", "/api/user/list_follows",
         CALL(reqMineFocusList(1, ctx, raw(out))), R"({"page":1})"},
        {"reqConsumption", "reqConsumption", "/api/user/listMoneyDetail",
         CALL(reqConsumption(2, ctx, raw(out))), R"({"last_ix":null,"page":2,"limit":15})"},
        {"reqPostContentIncome", "reqPostContentIncome", "/api/user/list_income_log",
         CALL(reqPostContentIncome(1, ctx, raw(out))), R"({"page":1})"},
        {"getEarnProfitList", "getEarnProfitList", "/api/user/list_income_log",
         CALL(getEarnProfitList(j(R"({"source":"post","page":1,"limit":10})"), ctx, raw(out))),
         R"({"source":"post","page":1,"limit":10})"},
        {"reqCashBankCardList", "reqCashBankCardList", "/api/user/list_bankcard",
         CALL(reqCashBankCardList(j(R"({"page":1,"limit":10})"), ctx, raw(out))),
         R"({"page":1,"limit":10})"},
        {"cashAddBankCard", "cashAddBankCard", "/api/user/add_bankcard",
         CALL(cashAddBankCard(j(R"({"card":"6222020000000000","name":"张三","type":0})"), ctx,
                              raw(out))),
         R"({"card":"6222020000000000","name":"张三","type":0})"},
        {"reqCashDeleteBankCard", "reqCashDeleteBankCard", "/api/user/del_bankcard",
         CALL(reqCashDeleteBankCard(j(R"({"id":5})"), ctx, raw(out))), R"({"id":5})"},
        {"reqSerieSubscribe", "reqSerieSubscribe", "/api/user/emailSubscribe",
         CALL(reqSerieSubscribe(ctx, raw(out))), "{}"},
        {"reqClearCached", "reqClearCached", "/api/user/clear_cached",
         CALL(reqClearCached(ctx, raw(out))), "{}"},
        // User contents
        {"reqPostContent", "reqPostContent", "/api/usercontents/create_update",
         CALL(reqPostContent("旅行,美食", "<p>正文</p>", "我的文章", "/upload/c.jpg", ctx,
                             raw(out))),
         R"({"tags":"旅行,美食","body":"<p>正文</p>","title":"我的文章","cover":"/upload/c.jpg"})"},
        {"reqPreviewContent", "reqPreviewContent", "/api/usercontents/preview",
         CALL(reqPreviewContent(Json("美食"), "# 标题", "预览", ctx, raw(out))),
         R"({"tags":"美食","body":"# 标题","title":"预览"})"},
        {"reqPreviewContent without tags", "reqPreviewContent", "/api/usercontents/preview",
         CALL(reqPreviewContent(std::nullopt, "正文", "无标签", ctx, raw(out))),
         R"({"tags":"","body":"正文","title":"无标签"})"},
        {"reqPostRecord", "reqPostRecord", "/api/usercontents/list_usercontents",
         CALL(reqPostRecord(1, 2, ctx, raw(out))), R"({"page":1,"status":2})"},
        // Withdrawals and rankings
        {"reqCashWithdrawRule", "reqCashWithdrawRule", "/api/withdraw/index",
         CALL(reqCashWithdrawRule("2", ctx, raw(out))), R"({"from_log":"2"})"},
        {"reqRankList", "reqRankList", "/api/contents/rank_list",
         CALL(reqRankList("/api/contents/rank_list", j(R"({"type":"hot","page":1,"limit":15})"),
                          ctx, raw(out))),
         R"({"type":"hot","page":1,"limit":15})"},
    };
    return table;
}

/// Runs `call` with a fresh context and waits for its answer.
Outcome run(const std::function<void(QObject*, Report)>& call) {
    // Shared with the callback, so an answer that arrives after the wait was given up still writes
    // into live memory.
    auto outcome = std::make_shared<Outcome>();
    // Lives only as long as this function, which ties the call's callback to the wait below.
    QObject context;
    call(&context, [outcome](std::optional<qint64> status) {
        outcome->finished = true;
        ++outcome->calls;
        outcome->status = status;
    });
    // Callers check `finished` themselves, so that a missing answer names its row.
    (void)QTest::qWaitFor([&] { return outcome->finished; }, kWaitMs);
    return *outcome;
}

/// Replaces one route of the stand-in for the life of the object.
class RouteOverride {
public:
    // The old handler is looked up before the new one is added, otherwise the object would save
    // its own replacement. The lookup uses m_path because `path` has been moved from by then. This
    // works only while m_path is declared before m_saved, as members are initialised in the order
    // of their declaration.
    RouteOverride(StandinServer& server, std::string path, RouteTable::Handler handler)
        : m_server(server), m_path(std::move(path)), m_saved(server.routes().find(m_path)) {
        m_server.routes().add(m_path, std::move(handler));
    }
    // Also runs when a failed check returns early from a test, so the next test finds the usual
    // route. A path that had no handler of its own before is removed again rather than left with a
    // stale one.
    ~RouteOverride() {
        if (m_saved)
            m_server.routes().add(m_path, *m_saved);
        else
            m_server.routes().remove(m_path);
    }

private:
    // A reference, so the server has to outlive the override. In the tests the override is a local
    // variable and the server belongs to the class.
    StandinServer& m_server;
    std::string m_path;
    // Empty if the path had no handler of its own when the override was made.
    std::optional<RouteTable::Handler> m_saved;
};

// Gives a value the name used under "kind" in the operations list. Whole numbers and reals are
// kept apart: 4 is "int" and 4.0 is "real". Booleans, arrays and objects all come out as "other".
const char* kindOf(const Json& v) {
    if (v.is_null())
        return "null";
    if (v.is_string())
        return "text";
    if (v.is_number_integer())
        return "int";
    if (v.is_number_float())
        return "real";
    return "other";
}

// Starts from the model read out of an empty object, so `money` is the one field a test has
// chosen. The result is dereferenced unchecked, which relies on the model accepting an object
// without keys.
UserModel userWithMoney(qint64 money) {
    UserModel user = *UserModel::fromJson(Json::object());
    user.money = money;
    return user;
}

} // namespace

// The order matters. The folder must exist before the server writes its CA file there, and the
// server must run before its CA path and line address can be read. If a check fails here, Qt Test
// does not run the test functions.
void RequestApiTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    StandinServer::Options options;
    options.lines = 1;
    options.caOut = (m_dir.path() + "/ca.pem").toStdString();
    m_server = std::make_unique<StandinServer>(options);
    std::string error;
    QVERIFY2(m_server->start(&error), error.c_str());
    // Installed once for the whole run. Tests that need a particular answer lay a RouteOverride
    // over a single path.
    CatchAllRoutes::install(*m_server);

    // The client trusts the stand-in's CA in addition to the system's; nothing is unverified.
    qputenv("ORVANE_CA_FILE", QFile::encodeName(QString::fromStdString(m_server->caFile())));
    AppGlobal::currentLine = QString::fromStdString(m_server->lineUrl(0));
    // These four values go out with each request, and expectedParams reads them from here again,
    // so they are written down in one place.
    AppGlobal::appinfo = {{"oauth_id", "0123456789abcdef0123456789abcdef"},
                          {"bundleId", "net.orvane.desktop"},
                          {"version", "1.4.0"},
                          {"oauth_type", "windows"}};

    QString why;
    m_settings = KvBox::open(m_dir.path(), "vexabox", KvBox::OnCorrupt::RebuildEmpty, &why);
    QVERIFY2(m_settings, qPrintable(why));
    // The token is stored before the box is made public in AppGlobal, so no request can go out
    // without it.
    QVERIFY(VexaToken::write(m_settings.get(), kToken));
    AppGlobal::settingsBox = m_settings.get();
}

// The shared pointer is cleared first, because the box it points to is destroyed together with
// this object. The server is null if initTestCase failed before making it, hence the check.
void RequestApiTest::cleanupTestCase() {
    AppGlobal::settingsBox = nullptr;
    if (m_server)
        m_server->stop();
}

// Runs before each data row as well as before each plain test. The exact counts of log entries
// rely on the cleared log, and a fault set by one row must not reach the next. The store and the
// AppGlobal values are not touched.
void RequestApiTest::init() {
    m_server->faults().clearAll();
    m_server->log().clear();
}

// Builds the full parameter object in sending order: the values of appinfo, then the token, then
// the call's own keys. For reqHomeCategoryList that is the four app values, "token", "mid" and
// "page". The order counts, since sendsOperation compares the objects as text.
Json RequestApiTest::expectedParams(const Json& keys) const {
    Json params = Json::object();
    for (const auto& [key, value] : AppGlobal::appinfo)
        params[key.toStdString()] = value.toStdString();
    params["token"] = kToken;
    for (const auto& [key, value] : keys.items())
        params[key] = value;
    return params;
}

// Passes the index of the row and not the row itself, so no metatype has to be registered for Row.
// The name becomes the tag shown when a row fails.
void RequestApiTest::sendsOperation_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(rows().size()); ++i)
        QTest::newRow(rows()[i].name) << i;
}

void RequestApiTest::sendsOperation() {
    QFETCH(int, row);
    const Row& r = rows()[row];

    const Outcome outcome = run(r.call);
    QVERIFY2(outcome.finished, "no answer");
    // Exactly one callback for one request: neither a repeated answer nor a silent one passes.
    QCOMPARE(outcome.calls, 1);
    // Must come before the status is dereferenced below. It also tells a reply that could not be
    // read from one that was refused.
    QVERIFY2(outcome.status.has_value(), "the call handed back null");
    QCOMPARE(*outcome.status, qint64(1));

    const std::vector<Json> log = m_server->log().entries();
    // One entry means that the call made a single request, with no retry and no extra call beside
    // it.
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(QString::fromStdString(log[0].value("path", "")), QString::fromUtf8(r.path));
    // Compared as text: the order of the keys and 4 against 4.0 must both show.
    QCOMPARE(QString::fromStdString(log[0]["params"].dump()),
             QString::fromStdString(expectedParams(j(r.keys)).dump()));
}

// Compares in both directions. First each listed operation must be unique and have a row in the
// table, then each row must match its operation in path, key order, kinds and fixed values.
// Neither side can gain or lose an operation unnoticed.
void RequestApiTest::operationListAgreesWithCalls() {
    // The macro has to expand to a string literal, because it is joined with the file name at
    // compile time.
    QFile file(VEXA_TEST_DATA_DIR "/api_operations.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json operations = Json::parse(file.readAll().toStdString())["operations"];

    QSet<QString> listed;
    for (const Json& op : operations) {
        const QString name = QString::fromStdString(op["function"].get<std::string>());
        // A name listed twice would hide its second entry, as the search further down stops at the
        // first match.
        QVERIFY2(!listed.contains(name), qPrintable(name));
        listed.insert(name);
        bool tested = false;
        for (const Row& r : rows())
            tested = tested || name == QLatin1String(r.function);
        QVERIFY2(tested, qPrintable("no call in the table for " + name));
    }

    for (const Row& r : rows()) {
        const auto op = std::find_if(operations.begin(), operations.end(),
                                     [&](const Json& o) { return o["function"] == r.function; });
        // Checked before `op` is dereferenced. The message is the function's name, so the failing
        // row can be found.
        QVERIFY2(op != operations.end(), r.function);
        // An operation listed with a null path has no fixed one, and the path in the row is then
        // left uncompared.
        if (!(*op)["path"].is_null())
            QCOMPARE(QString::fromStdString((*op)["path"].get<std::string>()),
                     QString::fromUtf8(r.path));
        const Json sent = j(r.keys);
        const Json& keys = (*op)["keys"];
        // A ranking sends its tab's own keys before the listed ones.
        const size_t skipped =
            op->value("caller_keys_first", false) ? sent.size() - keys.size() : 0;
        // For ordinary operations nothing is skipped, so the call must send as many keys as are
        // listed.
        QCOMPARE(sent.size() - skipped, keys.size());
        // Counts all sent keys, the skipped ones included, and is shifted back when it indexes the
        // list. With two keys skipped, the third key sent has i = 2 and is held against entry 0,
        // the fourth against entry 1.
        size_t i = 0;
        for (const auto& [key, value] : sent.items()) {
            if (i < skipped) {
                ++i;
                continue;
            }
            const Json& entry = keys[i++ - skipped];
            QCOMPARE(QString::fromStdString(key),
                     QString::fromStdString(entry["key"].get<std::string>()));
            // Kind "any" marks a key whose type is up to the caller, so its value is not looked at
            // here.
            const std::string kind = entry["kind"].get<std::string>();
            if (kind != "any")
                QCOMPARE(kindOf(value), kind.c_str());
            // A fixed value is compared in its written form, so a 15 listed as fixed would not
            // accept 15.0 or "15".
            if (entry.contains("fixed"))
                QCOMPARE(QString::fromStdString(value.dump()),
                         QString::fromStdString(entry["fixed"].dump()));
        }
    }
}

// Calls that lack a needed value, or have an unusable path, must answer null by themselves. That
// nothing went out is shown at the end: the log has not been cleared since the test began, so its
// single entry also covers the four calls in the loop.
void RequestApiTest::sendsNothingWithoutValues() {
    const std::vector<std::function<void(QObject*, Report)>> calls = {
        CALL(reqAdClickCount(nullptr, 3, ctx, raw(out))),
        CALL(reqAdClickCount(12, nullptr, ctx, raw(out))),
        // A ranking path that is not absolute could move the request to another host.
        CALL(reqRankList("@other.example/api/list", j(R"({"page":1})"), ctx, raw(out))),
        CALL(reqRankList("", j(R"({"page":1})"), ctx, raw(out))),
    };
    // Each call still has to answer, and just once. A caller waiting for the callback would
    // otherwise hang.
    for (const auto& call : calls) {
        const Outcome outcome = run(call);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!outcome.status);
    }
    // The answer comes later, never from inside the call.
    bool answered = false;
    QObject context;
    reqAdClickCount(nullptr, nullptr, &context, [&](auto) { answered = true; });
    // Checked before the event loop runs again. A callback made from inside the call would already
    // have set the flag.
    QVERIFY(!answered);
    QTRY_VERIFY(answered);

    // Callers that do not wait for the report pass no callback.
    QObject other;
    // An empty callback has to be accepted on both paths: the call that sends a report, and the
    // one below it that has nothing to send.
    reqAdClickCount(12, 3, &other, {});
    reqAdClickCount(nullptr, 3, &other, {});
    QTRY_COMPARE(m_server->log().entriesFor("/api/home/click_report").size(), size_t(1));
    // Leaves time for a stray second request to reach the log before the total is compared.
    QTest::qWait(50);
    QCOMPARE(m_server->log().entries().size(), size_t(1));
}

void RequestApiTest::configStoresEndpoints() {
    // Values that no reply contains. A field the writer forgot would still read "stale" and fail
    // the comparison.
    AppGlobal::imgBase = AppGlobal::imgUploadUrl = AppGlobal::uploadImgKey = "stale";
    AppGlobal::mp4UploadUrl = AppGlobal::uploadMp4Key = "stale";
    QSignalSpy changed(&BaseStore::instance(), &BaseStore::changed);

    std::optional<ResponseModel<ConfigModel>> reply;
    QObject context;
    bool done = false;
    // The model is moved into a local, because it is compared with the stored configuration after
    // the callback has returned.
    reqConfig(&context, [&](auto model) {
        reply = std::move(model);
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
    QVERIFY(reply);
    QCOMPARE(reply->status, 1);

    const Json& conf = m_server->fixtures().get("config")["config"];
    // Reads the expected value from the fixture the server answers with. It throws if the key is
    // missing or is not a text, so a gap in the fixture cannot pass as an empty endpoint.
    const auto text = [&](const char* key) {
        return QString::fromStdString(conf[key].get<std::string>());
    };
    QCOMPARE(AppGlobal::imgBase, text("img_base"));
    QCOMPARE(AppGlobal::imgUploadUrl, text("img_upload_url"));
    QCOMPARE(AppGlobal::uploadImgKey, text("upload_img_key"));
    QCOMPARE(AppGlobal::mp4UploadUrl, text("mp4_upload_url"));
    QCOMPARE(AppGlobal::uploadMp4Key, text("upload_mp4_key"));
    // Makes sure the fixture has a real value here. Two empty texts would also be equal and would
    // prove nothing about copying.
    QVERIFY(!AppGlobal::imgUploadUrl.isEmpty());

    // One reply gives one notification, even though five endpoints and the configuration have
    // changed.
    QCOMPARE(changed.count(), 1);
    const auto& stored = BaseStore::instance().config();
    QVERIFY(stored && stored->config);
    QCOMPARE(stored->config->img_base, text("img_base"));
    QCOMPARE(stored->rank_config.size(), reply->data.rank_config.size());
}

// The reply is readable but has no "config" part. The old endpoints must then be emptied and not
// kept, while the rest of the reply, here the timestamp and one ranking, is stored as usual.
void RequestApiTest::configWithoutGeneralSettingsEmptiesEndpoints() {
    AppGlobal::imgBase = AppGlobal::imgUploadUrl = AppGlobal::uploadImgKey = "stale";
    AppGlobal::mp4UploadUrl = AppGlobal::uploadMp4Key = "stale";
    RouteOverride route(*m_server, "/api/home/config", [](const RouteTable::Request&) {
        return RouteTable::ok(j(R"({"timestamp":1700000000,"rank_config":[{"name":"热门"}]})"));
    });

    const Outcome outcome = run(CALL(reqConfig(ctx, reporting<ConfigModel>(out))));
    QVERIFY(outcome.status && *outcome.status == 1);
    // Compares the five fields that were set to "stale" above, so each of them must have been
    // written.
    for (const QString* value :
         {&AppGlobal::imgBase, &AppGlobal::imgUploadUrl, &AppGlobal::uploadImgKey,
          &AppGlobal::mp4UploadUrl, &AppGlobal::uploadMp4Key})
        QCOMPARE(*value, QString());
    const auto& stored = BaseStore::instance().config();
    QVERIFY(stored);
    QVERIFY(!stored->config);
    QCOMPARE(stored->timestamp, qint64(1700000000));
    QCOMPARE(stored->rank_config.size(), qsizetype(1));
}

// A good load comes first, so that the store holds something to lose. The two failures after it
// must leave the configuration, the endpoints and the listeners alone.
void RequestApiTest::failedConfigLeavesStore() {
    QVERIFY(run(CALL(reqConfig(ctx, reporting<ConfigModel>(out)))).status);
    const qint64 timestamp = BaseStore::instance().config()->timestamp;
    // Set after the good load, which writes this field itself. The spy is also made after it, so
    // its count covers the failures alone.
    AppGlobal::imgBase = "kept";
    QSignalSpy changed(&BaseStore::instance(), &BaseStore::changed);

    // A server failure, and a configuration whose line list holds a number.
    m_server->faults().set("/api/home/config", Fault::of(Fault::Kind::BadGateway));
    QVERIFY(!run(CALL(reqConfig(ctx, reporting<ConfigModel>(out)))).status);
    // The gateway fault is lifted first, so that the second answer comes from the route below.
    // That answer arrives as a success, but its data cannot be read as a configuration.
    m_server->faults().clearAll();
    RouteOverride route(*m_server, "/api/home/config", [](const RouteTable::Request&) {
        return RouteTable::ok(j(R"({"timestamp":1,"config":{"img_base":"x","lines_url":[1]}})"));
    });
    QVERIFY(!run(CALL(reqConfig(ctx, reporting<ConfigModel>(out)))).status);

    QCOMPARE(changed.count(), 0);
    // The unreadable reply carried "x" as its image base and 1 as its timestamp. Either of them
    // showing up would mean that the store was filled before the whole reply had been read.
    QCOMPARE(AppGlobal::imgBase, QString("kept"));
    QCOMPARE(BaseStore::instance().config()->timestamp, timestamp);
}

void RequestApiTest::userInfoStoresUser() {
    // Gives the store a known user before the spy exists, so this change is not counted.
    BaseStore::instance().setUser(userWithMoney(5));
    QSignalSpy changed(&BaseStore::instance(), &BaseStore::changed);
    std::optional<ResponseModel<UserModel>> reply;
    bool done = false;
    QObject context;
    reqUserInfo(&context, [&](auto model) {
        reply = std::move(model);
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
    QVERIFY(reply);

    // An unknown token gets the guest.
    const Json guest = m_server->users().guest();
    // The reply and the store are both compared with the server's own guest, so the test holds no
    // copy of that user's values.
    QCOMPARE(reply->data.uid, guest["uid"].get<qint64>());
    QCOMPARE(changed.count(), 1);
    QVERIFY(BaseStore::instance().user());
    QCOMPARE(BaseStore::instance().user()->uid, reply->data.uid);
    QCOMPARE(BaseStore::instance().user()->money, guest["money"].get<qint64>());
}

// Two replies that arrive as a success but hold no usable user: one with null data, one whose
// money is the real number 10.0 where a whole number is needed. Both must come back as null and
// leave the 77 in the store.
void RequestApiTest::userWithNullDataLeavesStore() {
    BaseStore::instance().setUser(userWithMoney(77));
    QSignalSpy changed(&BaseStore::instance(), &BaseStore::changed);
    {
        // The block ends the first override before the second is made, so each saves and restores
        // the usual route.
        RouteOverride route(*m_server, "/api/user/userInfo",
                            [](const RouteTable::Request&) { return RouteTable::ok(nullptr); });
        QVERIFY(!run(CALL(reqUserInfo(ctx, reporting<UserModel>(out)))).status);
    }
    {
        RouteOverride route(*m_server, "/api/user/userInfo", [](const RouteTable::Request&) {
            return RouteTable::ok(j(R"({"uid":3,"money":10.0})"));
        });
        QVERIFY(!run(CALL(reqUserInfo(ctx, reporting<UserModel>(out)))).status);
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(BaseStore::instance().user()->money, qint64(77));
}

// The notice is handed to the caller and listeners are told of it through BaseStore::changed,
// though the stored user stays as it was.
void RequestApiTest::systemNoticeNotifies() {
    BaseStore::instance().setUser(userWithMoney(9));
    QSignalSpy changed(&BaseStore::instance(), &BaseStore::changed);
    {
        RouteOverride route(*m_server, "/api/message/getUnreadCount",
                            [](const RouteTable::Request&) {
                                // The raw string runs over two lines. JSON ignores the white space
                                // between its parts, so the indentation does no harm.
                                return RouteTable::ok(j(R"({"systemNoticeCount":2,"feedCount":1,
                                    "feed":{"id":4,"question":"在吗"}})"));
                            });
        std::optional<ResponseModel<SysNoticeModel>> reply;
        bool done = false;
        QObject context;
        reqSystemNotice(&context, [&](auto model) {
            reply = std::move(model);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
        QVERIFY(reply);
        QCOMPARE(reply->data.systemNoticeCount, qint64(2));
        QVERIFY(reply->data.feed);
        // The fallback gives a failed comparison something to print if the question is missing.
        QCOMPARE(reply->data.feed->question.value_or("absent"), QString("在吗"));
        QCOMPARE(changed.count(), 1);
    }
    {
        // A notice without its "id" cannot be read: null, and nobody is told.
        RouteOverride route(*m_server, "/api/message/getUnreadCount",
                            [](const RouteTable::Request&) {
                                return RouteTable::ok(j(R"({"feed":{"question":"在吗"}})"));
                            });
        QVERIFY(!run(CALL(reqSystemNotice(ctx, reporting<SysNoticeModel>(out)))).status);
        // Still the 1 from the first block, so the unreadable notice has added no signal.
        QCOMPARE(changed.count(), 1);
    }
    QCOMPARE(BaseStore::instance().user()->money, 9);
}

// The user starts with 100, and `remaining` is the balance the caller passes in. 40 and 0 are
// stored as they are. With -5, or when the server refuses, the 100 must stay. Three functions with
// four cases each make twelve rows.
void RequestApiTest::paymentStoresBalance_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<qint64>("money");

    // A name added here also needs a branch in paymentStoresBalance, where the last branch takes
    // whatever the first two do not match.
    for (const char* f : {"reqJoinClub", "reqSerieUnlock", "reqSerieSingleUnlock"}) {
        const QString name = QString::fromLatin1(f);
        QTest::addRow("%s pays", f) << name << qint64(40) << false << qint64(40);
        QTest::addRow("%s leaves 0", f) << name << qint64(0) << false << qint64(0);
        QTest::addRow("%s below 0", f) << name << qint64(-5) << false << qint64(100);
        QTest::addRow("%s refused", f) << name << qint64(40) << true << qint64(100);
    }
}

void RequestApiTest::paymentStoresBalance() {
    QFETCH(QString, function);
    QFETCH(qint64, remaining);
    QFETCH(bool, refused);
    QFETCH(qint64, money);

    BaseStore::instance().setUser(userWithMoney(100));
    std::string path;
    std::function<void(QObject*, Report)> call;
    if (function == "reqJoinClub") {
        path = "/api/postclub/join_club";
        // Captures by value, so `remaining` is copied into the call. It is passed as the new
        // balance, not as a price to subtract.
        call = [=](QObject* ctx, Report out) {
            reqJoinClub(10086, "month", std::nullopt, remaining, ctx, raw(out));
        };
    } else if (function == "reqSerieUnlock") {
        path = "/api/contents/unlockSkits";
        call = [=](QObject* ctx, Report out) { reqSerieUnlock(601, remaining, ctx, raw(out)); };
    } else {
        path = "/api/contents/unlockEpisode";
        call = [=](QObject* ctx, Report out) {
            reqSerieSingleUnlock(6011, remaining, ctx, raw(out));
        };
    }
    if (refused)
        m_server->faults().set(path, Fault::refusal("余额不足"));

    const Outcome outcome = run(call);
    // A refusal still hands back a model, with status 0. That separates it from a lost reply,
    // which would be null.
    QVERIFY(outcome.status);
    QCOMPARE(*outcome.status, qint64(refused ? 0 : 1));
    // There is no further wait, so the balance has to be in the store by the time the callback is
    // made.
    QCOMPARE(BaseStore::instance().user()->money, money);
}

// One case for a balance the caller supplies, one for a user read from the reply.
void RequestApiTest::writersRunAfterThePageCloses_data() {
    QTest::addColumn<QString>("function");
    QTest::newRow("payment balance") << "reqJoinClub";
    QTest::newRow("user") << "reqUserInfo";
}

void RequestApiTest::writersRunAfterThePageCloses() {
    QFETCH(QString, function);
    BaseStore::instance().setUser(userWithMoney(100));
    const bool payment = function == "reqJoinClub";
    const std::string path = payment ? "/api/postclub/join_club" : "/api/user/userInfo";
    // The page closes while the request is on its way.
    m_server->faults().set(path, Fault::delay(300));
    int calls = 0;
    // Stands for the page: it is the context object of the request, and destroying it is what
    // closing the page amounts to here.
    auto page = std::make_unique<QObject>();
    if (payment) {
        reqJoinClub(10086, "month", std::nullopt, 40, page.get(),
                    [&](std::optional<RawResponseModel>) { ++calls; });
    } else {
        reqUserInfo(page.get(), [&](std::optional<ResponseModel<UserModel>>) { ++calls; });
    }
    // Happens while the answer is held back for 300 ms, so the context is gone before the reply
    // arrives.
    page.reset();

    const Json guest = m_server->users().guest();
    const qint64 expected = payment ? 40 : guest["money"].get<qint64>();
    // The callback is not going to come, so the store itself is watched. The money starts at 100
    // and must become 40 for the payment, or the guest's amount for the user request.
    QTRY_COMPARE_WITH_TIMEOUT(BaseStore::instance().user()->money, expected, kWaitMs);
    if (!payment)
        QCOMPARE(BaseStore::instance().user()->uid, guest["uid"].get<qint64>());
    QCOMPARE(m_server->log().entriesFor(path).size(), size_t(1));
    // Gives a callback that was merely late the time to run before the count is compared with 0.
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

// Needs an event loop but no windows, so the macro makes a QCoreApplication and the test can run
// without a display.
QTEST_GUILESS_MAIN(RequestApiTest)
#include "test_request_api.moc"
