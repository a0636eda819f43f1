/*
 * Seeds the demo users and what the site offers them: memberships, coin packs, the app list,
 * contact groups and the creator page. buildUsers turns the creators table into user records and
 * then hands out passwords; buildShop fills the remaining lists. Most figures are computed from a
 * uid or a running number, so they look varied but come out the same on each run. Pictures are
 * named through img, and the folder in that name decides the size of the card drawn for it.
 */
#include "core/demo_content.h"

#include "core/demo_tables.h"
#include "core/user_table.h"

using namespace DemoTables;

// Counts come from remainders of the uid. For 1002, 1002 % 7 is 1, which gives 330 followers, and
// 1002 % 5 is 2, which gives 5200 likes. followed_count and fans_count hold the same figure.
void DemoContent::buildUsers() {
    for (const Creator& c : creators()) {
        const std::string id = std::to_string(c.uid);
        Json u = Json::object();
        u["uid"] = c.uid;
        u["uuid"] = "u-" + id + "-demo";
        u["username"] = c.username;
        u["nickname"] = c.nickname;
        u["aff"] = 80000 + c.uid;
        u["thumb"] = img("avatar/" + id + ".jpg");
        // The same age feeds both fields, so the date matches the time. A higher uid gives an
        // older account, by one hour for each number.
        u["created_at"] = timeText(400 * kDay + c.uid * 3600);
        u["regdate"] = dateText(400 * kDay + c.uid * 3600);
        u["channel"] = "pwa";
        u["app_version"] = "1.4.0";
        u["tags"] = c.tags;
        u["auth_status"] = c.auth;
        u["vip_level"] = 1;
        u["vip_str"] = "月度会员";
        u["vip_bg"] = img("vip/month.png");
        u["money"] = 300;
        u["coins"] = 300;
        u["post_num"] = 8;
        u["post_count"] = 8;
        u["followed_count"] = 200 + int(c.uid % 7) * 130;
        u["fans_count"] = 200 + int(c.uid % 7) * 130;
        u["fabulous_count"] = 1000 + int(c.uid % 5) * 2100;
        u["work_score"] = c.auth ? "4.5" : "0.0";
        u["email"] = std::string(c.username) + "@orvane.net";
        u["create_content"] = {{"allow", 1}, {"msg", ""}};
        u["share"] = {
            {"aff_code", "OV" + id},
            {"share_url", "https://www.orvane.net/?aff=OV" + id},
            {"share_text", "我在 Orvane 看到很多好内容，填写邀请码 OV" + id + " 一起来看看"}};
        // Users without a circle price get none of these keys, so readers must cope with their
        // absence.
        if (c.club) {
            u["post_club_id"] = c.uid - 950;
            u["post_club_month"] = c.club;
            // A monthly price of 30 gives 80 for a quarter and 300 for a year. The price has to be
            // above 3, or the quarter would not be positive.
            u["post_club_quarter"] = c.club * 3 - 10;
            u["post_club_year"] = c.club * 10;
            // The same expression is repeated in the total below, which is members times monthly
            // price: uid 1002 has 20 + 3 * 11 = 53 members, and at 30 coins the total is 1590.
            // Change both together.
            u["post_club_number_num"] = 20 + int(c.uid % 9) * 11;
            u["post_club_total"] = (20 + int(c.uid % 9) * 11) * c.club;
            u["income_money"] = 1500;
        }
        if (c.clubPop)
            u["is_club_pop"] = 1;
        users.add(u);
    }
    // Runs after the loop because it walks the finished user table.
    givePasswords();
}

// Gives the demo password to named users that have none yet. Existing passwords are kept, so it
// can be called again after more users are added.
void DemoContent::givePasswords() {
    for (const Json& u : users.all()) {
        const std::string name = u.value("username", std::string());
        if (!name.empty() && !passwords.count(name))
            passwords[name] = passwordHash(kDemoPassword);
    }
}

void DemoContent::buildShop() {
    buildProducts();
    buildApps();
    buildContacts();
}

void DemoContent::buildProducts() {
    // Memberships can be paid from the coin balance ("money"). The coin packs below leave that
    // channel out, since coins would then be bought with coins, and offer bank card and digital
    // yuan instead.
    const Json vipPay = Json::array({{{"channel", "alipay"}, {"name", "支付宝"}},
                                     {{"channel", "wechat"}, {"name", "微信支付"}},
                                     {{"channel", "usdt"}, {"name", "USDT（TRC20）"}},
                                     {{"channel", "money"}, {"name", "金币余额支付"}}});
    const Json coinPay = Json::array({{{"channel", "alipay"}, {"name", "支付宝"}},
                                      {{"channel", "wechat"}, {"name", "微信支付"}},
                                      {{"channel", "bankcard"}, {"name", "银行卡"}},
                                      {{"channel", "usdt"}, {"name", "USDT（TRC20）"}},
                                      {{"channel", "ecny"}, {"name", "数字人民币"}}});
    Json rights = Json::array();
    const char* rightRows[][2] = {{"会员专区", "解锁全部会员专属文章"},
                                  {"短剧折扣", "付费剧集享会员折扣"},
                                  {"专属徽章", "昵称旁显示会员徽章"},
                                  {"优先客服", "专属客服优先回复"}};
    // The count must match rightRows. Picture names start at 1, so the rows use rights/1.png to
    // rights/4.png.
    for (int i = 0; i < 4; ++i)
        rights.push_back({{"name", rightRows[i][0]},
                          {"desc", rightRows[i][1]},
                          {"img_url", img("rights/" + std::to_string(i + 1) + ".png")}});
    // `coins` is the promotional price at ten coins to the yuan: 30.00 gives 300 and 268.00 gives
    // 2680. Nothing computes it, so a new price needs a new coin figure. The yearly 395 days are
    // 365 plus the 30 promised in the tip, and the permanent membership is written as 36500 days,
    // about a hundred years.
    const struct {
        long long id;
        const char* name;
        const char* promo;
        const char* price;
        const char* tip;
        int coins;
        int days;
        int level;
        const char* vipStr;
    } vips[] = {{1, "月度会员", "30.00", "45.00", "首月特惠", 300, 30, 1, "月度会员"},
                {2, "季度会员", "78.00", "120.00", "", 780, 90, 1, "季度会员"},
                {3, "年度会员", "268.00", "480.00", "加送30天", 2680, 395, 2, "年度会员"},
                {4, "永久会员", "588.00", "999.00", "限量", 5880, 36500, 3, "永久会员"}};
    // All memberships carry the same rights and payment channels; each row holds its own copy.
    for (const auto& v : vips)
        vipProducts.push_back({{"id", v.id},
                               {"pname", v.name},
                               {"promo_price_yuan", v.promo},
                               {"price_yuan", v.price},
                               {"give_tip", v.tip},
                               {"coins", v.coins},
                               {"vip_days", v.days},
                               {"vip_level", v.level},
                               {"vip_str", v.vipStr},
                               {"right", rights},
                               {"pay", vipPay}});
    // Ids start at 11 to stay clear of the membership ids 1 to 4. Packs use the same rate of ten
    // coins to the yuan, and `give` is the bonus on top, so the 500 pack yields 550 coins.
    const struct {
        long long id;
        int coins;
        int give;
        const char* promo;
        const char* price;
    } golds[] = {{11, 100, 0, "10.00", "10.00"},
                 {12, 500, 50, "50.00", "50.00"},
                 {13, 1000, 150, "100.00", "100.00"},
                 {14, 3000, 600, "300.00", "300.00"},
                 {15, 5000, 1200, "500.00", "500.00"}};
    // The name and the tip are built from the numbers. A pack without a bonus gets an empty tip
    // rather than one that offers 0 coins.
    for (const auto& g : golds)
        coinProducts.push_back({{"id", g.id},
                                {"pname", std::to_string(g.coins) + "金币"},
                                {"promo_price_yuan", g.promo},
                                {"price_yuan", g.price},
                                {"give_tip", g.give ? "送" + std::to_string(g.give) + "金币" : ""},
                                {"coins", g.coins},
                                {"give_coins", g.give},
                                {"pay", coinPay}});
}

void DemoContent::buildApps() {
    const char* appCats[] = {"推荐", "工具", "影音", "阅读", "游戏"};
    for (int i = 0; i < 5; ++i)
        appCategories.push_back({{"id", i + 1}, {"name", appCats[i]}});
    // Runs on across the categories, which keeps ids, links and report ids unique; starting again
    // at 0 for each category would repeat them.
    long long appId = 0;
    for (int cat = 1; cat <= 5; ++cat) {
        // The first category gets 18 apps and the others 10, 11, 12 and 13, so 64 in all with ids
        // 900 to 963.
        const int count = cat == 1 ? 18 : 8 + cat;
        for (int i = 0; i < count; ++i, ++appId) {
            // Names are reused in turn once the list runs out. The list must not be empty, since
            // its size is the divisor.
            const char* name = appNames()[size_t(appId) % appNames().size()];
            // The remainder is taken before 1200 is added, so clicks start at 1200 and stay below
            // 91200. Icons repeat after 24: app 924 shows app/0.png again.
            apps.push_back({{"id", 900 + appId},
                            {"name", name},
                            {"intro", std::string(name) + "：简单好用，无广告，支持多端同步。"},
                            {"clicked", 1200 + appId * 733 % 90000},
                            {"url", "https://apps.orvane.net/" + std::to_string(900 + appId)},
                            {"report_id", 900 + appId},
                            {"report_type", 3},
                            {"img_url", img("app/" + std::to_string(appId % 24) + ".png")},
                            {"_cat", cat}});
        }
    }
    // The last argument is 0 when the target is a web address and 1 when it names a page inside
    // the program.
    appBanner.push_back(
        advert(421, "精选应用", img("banner/apps.jpg"), "https://apps.orvane.net/top", 0));
    appBanner.push_back(advert(422, "新人福利", img("banner/welfare.jpg"), "minesharepage", 1));
    appBanner.push_back(advert(423, "兑换码福利", img("banner/redeem.jpg"),
                               "mineupdatepage??mode=code&title=兑换码", 1));
}

// Both values are assigned as a whole, so a second call replaces them where the product and app
// lists would grow.
void DemoContent::buildContacts() {
    // The lists are spelled out with Json::array because a braced list made up of name and value
    // pairs would be read as an object.
    contactGroups =
        Json::array({{{"name", "官方频道"},
                      {"decs", "公告、线路更新和活动消息第一时间发布"},
                      {"list", Json::array({{{"type", "Telegram"},
                                             {"name", "Orvane 官方频道"},
                                             {"decs", "公告与线路"},
                                             {"url", "https://t.me/orvane_official"}},
                                            {{"type", "Potato"},
                                             {"name", "Orvane 土豆频道"},
                                             {"decs", "备用频道"},
                                             {"url", "https://ptt.im/orvane_official"}}})}},
                     {{"name", "交流群"},
                      {"decs", "和其他读者聊聊天"},
                      {"list", Json::array({{{"type", "Telegram"},
                                             {"name", "影视交流群"},
                                             {"decs", "片单、影评"},
                                             {"url", "https://t.me/orvane_movie"}},
                                            {{"type", "Telegram"},
                                             {"name", "旅行交流群"},
                                             {"decs", "攻略、结伴"},
                                             {"url", "https://t.me/orvane_travel"}}})}}});

    // The outer braces are such pairs and do make an object: a banner picture and a list of
    // sections with title and content.
    bloggerInfo = {
        {"zm_img", img("blogger/banner.jpg")},
        {"list",
         Json::array(
             {{{"title", "创作者权益"},
               {"content", "认证创作者可以发布付费帖子、开设会员圈，并获得文章稿费。"}},
              {{"title", "申请条件"},
               {"content",
                "发布 5 篇以上原创内容，且近 30 天无违规。申请请联系 https://t.me/orvane_creator"}},
              {{"title", "收益说明"},
               {"content",
                "会员圈收入与稿费每日结算，满 100 元可申请提现，手续费见提现页面。"}}})}};
}
