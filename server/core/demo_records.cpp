/*
 * Fills the records that belong to single demo users: orders, income, bank cards and withdrawals,
 * contributions, chats and replies. buildRecords runs the steps in turn, and each appends JSON
 * rows to containers keyed by uid, so running it twice would double the rows. Several steps tell
 * one story from different sides, for example a withdrawal that appears both as an income row and
 * as an account record, so amounts and ages have to be changed together. Times are given as ages
 * and turned into text by timeText.
 */
#include "core/demo_content.h"

#include "core/demo_tables.h"
#include "core/user_table.h"

using namespace DemoTables;

// Users, contents and posts must be filled before this runs, because buildRepliesToMe reads all
// three.
void DemoContent::buildRecords() {
    buildOrders();
    buildIncome();
    buildAccounts();
    buildContributions();
    buildChats();
    buildRepliesToMe();
}

// Finished coin orders have a matching spending entry below that includes the bonus: 500 + 50
// gives 550, and 3000 + 600 gives 3600. The cancelled and the unpaid order have none.
void DemoContent::buildOrders() {
    // Records of the seeded users.
    const auto order = [&](long long uid, const std::string& type, const std::string& descp,
                           const std::string& amount, long long ago, const std::string& state) {
        // The elements of a braced list are evaluated from left to right, so newId() has run by
        // the time nextId is read for the order number. Keep "id" before "order_no".
        orders[uid].push_back({{"id", newId()},
                               {"order_no", "OV" + std::to_string(nextId) + "88"},
                               {"descp", descp},
                               {"amount", amount},
                               {"created_at", timeText(ago)},
                               {"status_text", state},
                               {"_type", type}});
    };
    // Type "1" marks membership orders and "2" coin orders.
    order(1001, "1", "年度会员", "268.00", 40 * kDay, "已完成");
    order(1001, "1", "月度会员", "30.00", 400 * kDay, "已完成");
    order(1001, "2", "500金币", "50.00", 10 * kDay, "已完成");
    order(1001, "2", "100金币", "10.00", 3 * kDay, "已取消");
    order(1002, "2", "3000金币", "300.00", 20 * kDay, "已完成");
    order(1003, "2", "100金币", "10.00", kDay, "待支付");

    // The second argument is 1 for coins received and 2 for coins spent; the amount itself is
    // positive either way.
    addSpending(1001, 2, 60, "短剧解锁", "《归途》全集");
    addSpending(1001, 1, 550, "金币充值", "500金币 + 赠送50");
    addSpending(1001, 2, 30, "会员圈", "加入陈默的会员圈（月度）");
    addSpending(1002, 1, 3600, "金币充值", "3000金币 + 赠送600");
    addSpending(1003, 1, 15, "新人奖励", "注册赠送金币");

    // The member comes first and the owner of the circle second. This pair belongs to the 30 coin
    // entry of user 1001 above.
    clubMembers.insert({1001, 1002});
    follows.insert({1001, 1002});
    follows.insert({1001, 1004});
    follows.insert({1001, 1008});
    follows.insert({1003, 1001});
}

// All rows go to user 1002. `type` is 1 for coins coming in and 2 for a withdrawal, while `kind`
// becomes the status inside snapshot_data and tells the cases apart: 3 for circle income, 4 for a
// royalty, 6 for a returned withdrawal. `source` separates the "post" rows from the "royalties"
// rows.
void DemoContent::buildIncome() {
    const auto incomeRow = [&](long long uid, const std::string& source, int type,
                               const std::string& nickname, long long coins,
                               const std::string& desc, int kind, const std::string& title,
                               long long ago) {
        income[uid].push_back(
            {{"id", newId()},
             {"nickname", nickname},
             {"type", type},
             {"coinCnt", coins},
             {"desc", desc},
             {"created_at", timeText(ago)},
             {"snapshot_data", {{"status", kind}, {"title", title}, {"descp", desc}}},
             {"source_member", {{"tag_list", Json::array({"原创", "影视"})}}},
             {"_source", source}});
    };
    incomeRow(1002, "post", 1, "林小雨", 30, "加入会员圈（月度）", 3, "会员圈收入", 5 * kDay);
    incomeRow(1002, "post", 1, "赵然", 80, "加入会员圈（季度）", 3, "会员圈收入", 8 * kDay);
    incomeRow(1002, "post", 2, "陈默", 500, "提现申请", 0, "提现", 12 * kDay);
    incomeRow(1002, "post", 1, "苏晚", 288, "加入会员圈（年度）", 3, "会员圈收入", 30 * kDay);
    // Fourteen royalties, two days apart, rising from 120 to 315 coins. The title index wraps at
    // 12, so the last two rows reuse the first two titles, and the last catalogue entry must have
    // at least 12 titles. The extra 3000 keeps the newest row from having an age of zero.
    for (int i = 0; i < 14; ++i)
        incomeRow(1002, "royalties", 1, "陈默", 120 + i * 15, "文章稿费", 4,
                  catalogue().back().titles[size_t(i % 12)], long(i) * 2 * kDay + 3000);
    // The withdrawal made 9 days ago comes back 7 days ago, the same ages as the returned record
    // in buildAccounts.
    incomeRow(1002, "royalties", 2, "陈默", 1000, "稿费提现", 1, "提现", 9 * kDay);
    incomeRow(1002, "royalties", 1, "陈默", 1000, "提现退回", 6, "提现退回", 7 * kDay);
}

// Withdrawals hold the card text itself, not the id of a card row, so a changed card number has to
// be changed in both places to keep them matching.
void DemoContent::buildAccounts() {
    bankcards[1002].push_back({{"id", newId()},
                               {"bank", "招商银行"},
                               {"card_type", "储蓄卡"},
                               {"name", "陈默"},
                               {"card", "6225880123456789"},
                               {"is_default", 1}});
    // For a USDT account the network name fills both card_type and name, and the wallet address
    // takes the place of the card number.
    bankcards[1002].push_back({{"id", newId()},
                               {"bank", "USDT"},
                               {"card_type", "TRC20"},
                               {"name", "TRC20"},
                               {"card", "TXz8Wm1pQ5nB7vK3eR9tY2uI4oP6aS8dF1"},
                               {"is_default", 0}});
    // Same amount and creation age as the "post" withdrawal in buildIncome; updated_at has the
    // smaller age because it comes later.
    withdrawals[1002].push_back({{"id", newId()},
                                 {"amount", "500.00"},
                                 {"status_str", "成功"},
                                 {"updated_at", timeText(11 * kDay)},
                                 {"created_at", timeText(12 * kDay)},
                                 {"card", "6225880123456789"}});
    withdrawals[1002].push_back({{"id", newId()},
                                 {"amount", "1000.00"},
                                 {"status_str", "已退回"},
                                 {"updated_at", timeText(7 * kDay)},
                                 {"created_at", timeText(9 * kDay)},
                                 {"card", "TXz8Wm1pQ5nB7vK3eR9tY2uI4oP6aS8dF1"}});
}

// Status 2 rows carry the cid of an article and an income. The others have cid 0 and no income,
// and the row with status 1 is the one that gives a reason for refusal.
void DemoContent::buildContributions() {
    const struct {
        int status;
        const char* title;
        const char* reason;
        long long cid;
    } contribs[] = {{2, "城市观察笔记第一期：早高峰", "", 10052},
                    {2, "城市观察笔记第二期：夜市", "", 10053},
                    {2, "独家专访：一位纪录片导演的十年", "", 10050},
                    {3, "城市观察笔记第四期：清晨的公园", "", 0},
                    {0, "我的拍摄器材清单", "", 0},
                    {1, "十张照片带你看老城", "图片版权信息不完整", 0}};
    // A non-zero cid also makes the row older, 20 days instead of 2. The cover depends on the
    // status alone, so the three status 2 rows share contrib/2.jpg.
    for (const auto& c : contribs)
        contributions[1002].push_back(
            {{"title", c.title},
             {"created_at", timeText(c.cid ? 20 * kDay : 2 * kDay)},
             {"income", c.status == 2 ? "120.00" : "0.00"},
             {"denied_reason", c.reason},
             {"cid", c.cid},
             {"cover", img("contrib/" + std::to_string(c.status) + ".jpg")},
             {"_status", c.status}});
}

void DemoContent::buildChats() {
    for (long long uid : {1001LL, 1002LL, 1003LL}) {
        chats[uid].push_back({{"status", 2},
                              {"messageType", 1},
                              {"message", "您好，这里是 Orvane 在线客服，常见问题可以先看看 "
                                          "https://www.orvane.net/help"},
                              {"createdAt", timeText(2 * kDay)}});
        chats[uid].push_back({{"status", 2},
                              {"messageType", 2},
                              {"message", img("chat/welcome.jpg") + "??600_300"},
                              {"createdAt", timeText(2 * kDay)}});
    }
}

void DemoContent::buildRepliesToMe() {
    // Replies addressed to the seeded users' comments, newest first.
    for (long long uid : {1001LL, 1002LL}) {
        // Each round adds a reply under an article and then one under a post, with ages 5000 * i
        // and 5200 * i. The order stays newest first as long as 5200 * i is less than 5000 * (i +
        // 1), which holds for i below 25.
        for (int i = 0; i < 6; ++i) {
            // The uid shifts the starting point so that the two users get different items. The
            // highest index is 35 + 2 = 37 here and 45 + 2 = 47 for the posts below, so at least
            // 38 contents and 48 posts must exist.
            const Json& item = contents[size_t(i * 7 + uid % 3)];
            const Json& p = posts[size_t(i * 9 + uid % 4)];
            // The result of byUid is dereferenced at once, so users 1001 to 1009 must all be in
            // the table before this loop runs.
            repliesToMe[uid].push_back(
                {{"thumb", img("avatar/" + std::to_string(1003 + i) + ".jpg")},
                 {"author", users.byUid(1003 + i)->value("nickname", std::string())},
                 {"parent", i % 2},
                 {"reply_author", users.byUid(uid)->value("nickname", std::string())},
                 {"text", replies()[size_t(i) % replies().size()]},
                 {"contents", {{"title", item["title"]}, {"created", item["created"]}}},
                 {"cid", item["cid"]},
                 {"created", timeText(long(i) * 5000)},
                 {"_kind", 0}});
            // Kind 1 points at a post: cid holds the post's id, and the post's created_at is
            // passed on under the name "created", giving both kinds the same shape. With six
            // rounds i % 6 equals i, so avatar and author are the same user.
            repliesToMe[uid].push_back(
                {{"thumb", img("avatar/" + std::to_string(1004 + i) + ".jpg")},
                 {"author", users.byUid(1004 + i % 6)->value("nickname", std::string())},
                 {"parent", 1},
                 {"reply_author", users.byUid(uid)->value("nickname", std::string())},
                 {"text", comments()[size_t(i + 4) % comments().size()]},
                 {"contents", {{"title", p["title"]}, {"created", p["created_at"]}}},
                 {"cid", p["id"]},
                 {"created", timeText(long(i) * 5200)},
                 {"_kind", 1}});
        }
    }
}
