/*
 * Registers the handlers behind a user's profile, money, contributions and messages. Each handler
 * reads its arguments from the call, checks them, then reads or changes the shared DemoContent and
 * returns an envelope with code, message and data. Most of that state is kept by uid, so what one
 * route stores another lists: feeding adds to the chat that feedback pages through, and
 * create_update adds to what list_usercontents filters. Handlers that change a user's data turn
 * guests away first, and they finish their checks before the first change, so a refusal leaves the
 * content as it was.
 */
#include "core/user_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/markdown_html.h"
#include "core/standin_server.h"
#include "core/user_table.h"

namespace {

using Reply = RouteTable::Reply;

// Counts the bytes that start a character and skips UTF-8 continuation bytes, which have the form
// 10xxxxxx. "昵称" is 6 bytes but counts as 2. The text is not checked for valid encoding.
size_t characters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char ch : utf8)
        n += (ch & 0xC0) != 0x80;
    return n;
}

// Zero means no user: a missing argument arrives as 0, and a row without "aff" also reads as 0, so
// without the first test the two would match. The result is a copy, so changes must go through
// users.update.
std::optional<Json> byAff(const DemoContent& c, long long aff) {
    if (aff == 0)
        return std::nullopt;
    for (const auto& u : c.users.all())
        if (u.value("aff", 0LL) == aff)
            return u;
    return std::nullopt;
}

// Accepts ASCII digits only and sets no upper length; the caller limits that.
bool digitsOnly(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Builds a notice with both times set to the same moment. Type 2 marks a reply to the user and
// sets "is_replay"; id 1 gives the uuid "n-1".
Json noticeFeed(long long id, const std::string& question, int type, long long secondsAgo) {
    return {{"id", id},
            {"uuid", "n-" + std::to_string(id)},
            {"user_ip", "127.0.0.1"},
            {"question", question},
            {"message_type", type},
            {"help_type", 0},
            {"image_1", ""},
            {"status", 1},
            {"is_read", 0},
            {"evaluation", 0},
            {"created_at", DemoContent::timeText(secondsAgo)},
            {"updated_at", DemoContent::timeText(secondsAgo)},
            {"is_replay", type == 2 ? 1 : 0}};
}

// The profile, invitations, follows and the creator information.
void installUserProfile(StandinServer& server) {
    // Shortens the registrations below. Handlers may keep the reference to the server, as
    // updateUserInfo does, so the server must outlive its routes.
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    // An empty field means "leave unchanged", so at least one of the two must be filled. The reply
    // repeats the values used, with an empty string for the one not sent.
    add("/api/user/updateUserInfo", [&server](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const std::string nickname = call.text("nickname"), thumb = call.text("thumb");
        if (nickname.empty() && thumb.empty())
            return RouteTable::refuse("没有需要修改的内容");
        // Counted in characters, so ten Chinese characters pass although they take 30 bytes.
        if (!nickname.empty() && characters(nickname) > 10)
            return RouteTable::refuse("昵称最多 10 个字");
        // A path from the picture upload starts with a slash and is completed to a full address on
        // the file server.
        std::string picture = thumb;
        if (!thumb.empty() && thumb[0] == '/')
            picture = server.filesUrl() + thumb;
        // Only pictures on this file server are accepted. The slash added to the prefix matters:
        // without it, a server on port 80 would also match an address on port 8080.
        if (!picture.empty() && picture.rfind(server.filesUrl() + "/", 0) != 0)
            return RouteTable::refuse("头像地址无效");
        c.users.update(call.uid(), [&](Json& u) {
            if (!nickname.empty())
                u["nickname"] = nickname;
            if (!picture.empty())
                u["thumb"] = picture;
        });
        return Reply{
            RouteTable::envelope(1, "修改成功", {{"nickname", nickname}, {"thumb", picture}}), 200};
    });

    // Records the code once for the caller and rewards its owner. The caller's row is read without
    // a test, so each logged-in uid must have one in the user table.
    add("/api/user/invitation", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const std::string code = call.text("aff_code");
        const auto me = c.users.byUid(call.uid());
        const Json invitedBy = me->value("invited_by", Json());
        // Null, an empty string and 0 all count as not yet invited. The type is tested before get,
        // which would throw on a value that is not a string.
        if (!(invitedBy.is_null() ||
              (invitedBy.is_string() && invitedBy.get<std::string>().empty()) || invitedBy == 0))
            return RouteTable::refuse("你已经填写过邀请码");
        std::optional<Json> inviter;
        // An empty code must never match, because users without an "aff_code" read as an empty
        // string too. The scan does not stop at a hit, so if two users shared a code the later one
        // would be taken.
        for (const auto& u : c.users.all())
            if (!code.empty() &&
                u.value("share", Json::object()).value("aff_code", std::string()) == code)
                inviter = u;
        if (!inviter)
            return RouteTable::refuse("邀请码不存在");
        const long long from = (*inviter)["uid"].get<long long>();
        if (from == call.uid())
            return RouteTable::refuse("不能填写自己的邀请码");
        c.users.update(call.uid(), [&](Json& u) { u["invited_by"] = code; });
        // An owner with 3 invitations and 40 coins ends with 4 and 50. The spending row below
        // repeats the amount, so both figures must change together.
        c.users.update(from, [](Json& u) {
            u["invited_num"] = u.value("invited_num", 0LL) + 1;
            u["money"] = u.value("money", 0LL) + 10;
        });
        c.addSpending(from, 1, 10, "邀请奖励", "好友填写了你的邀请码");
        return Reply{RouteTable::envelope(1, "填写成功", {{"invited_by", code}}), 200};
    });

    // Open to guests; the same information goes to every caller.
    add("/api/user/zm_info",
        [](DemoContent& c, const DemoCall&) { return RouteTable::ok(c.bloggerInfo); });

    add("/api/user/toggle_follow", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // A missing "aff" becomes 0, for which byAff finds nobody, so it ends in the same refusal
        // as an unknown user.
        const auto target = byAff(c, call.integer("aff", 0));
        if (!target)
            return RouteTable::refuse("用户不存在");
        const long long uid = (*target)["uid"].get<long long>();
        if (uid == call.uid())
            return RouteTable::refuse("不能关注自己");
        // The set holds pairs of follower and followed. A successful insert means the follow is
        // new; a failed one means it existed, and the same call then removes it.
        const bool on = c.follows.insert({call.uid(), uid}).second;
        if (!on)
            c.follows.erase({call.uid(), uid});
        const long long step = on ? 1 : -1;
        // The followed user carries the count under two names, which must move together. The lower
        // bound of 0 covers stored counts smaller than the real follows: 0 with a step of -1 stays
        // 0.
        c.users.update(uid, [&](Json& u) {
            u["followed_count"] = std::max(0LL, u.value("followed_count", 0LL) + step);
            u["fans_count"] = std::max(0LL, u.value("fans_count", 0LL) + step);
        });
        c.users.update(call.uid(), [&](Json& u) {
            u["follow_count"] = std::max(0LL, u.value("follow_count", 0LL) + step);
        });
        return Reply{
            RouteTable::envelope(1, on ? "关注成功" : "已取消关注", {{"is_follow", on ? 1 : 0}}),
            200};
    });

    // Walks all pairs and keeps those where the caller is the follower. The page size is fixed at
    // 15, whatever limit the call carries.
    add("/api/user/list_follows", [](DemoContent& c, const DemoCall& call) {
        std::vector<Json> list;
        for (const auto& [from, to] : c.follows)
            if (from == call.uid())
                list.push_back(c.publicUser(to, call.uid()));
        return RouteTable::ok({{"list", DemoContent::page(list, call.page(), 15)}});
    });

    add("/api/user/emailSubscribe", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        if (c.users.byUid(call.uid())->value("email", std::string()).empty())
            return RouteTable::refuse("请先绑定邮箱");
        // The insert tests and records in one step: it fails when the uid is already in the set.
        if (!c.mailSubscribers.insert(call.uid()).second)
            return RouteTable::refuse("你已订阅过了");
        return Reply{RouteTable::envelope(1, "订阅成功", {{"is_subscribe", 1}}), 200};
    });

    // Changes nothing on the server and only confirms.
    add("/api/user/clear_cached", [](DemoContent&, const DemoCall&) {
        return Reply{RouteTable::envelope(1, "清除成功", Json::object()), 200};
    });
}

// Coin movements, incomes and withdrawal accounts.
void installUserMoney(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    // The page itself is the data here, while the other lists of this group are wrapped in an
    // object under "list".
    add("/api/user/listMoneyDetail", [](DemoContent& c, const DemoCall& call) {
        return RouteTable::ok(DemoContent::page(c.spending[call.uid()], call.page(), call.limit()));
    });

    add("/api/user/list_income_log", [](DemoContent& c, const DemoCall& call) {
        // Anything other than "post", including a missing source, is read as royalties.
        const std::string source = call.text("source") == "post" ? "post" : "royalties";
        std::vector<Json> list;
        for (const auto& r : c.income[call.uid()])
            if (r["_source"] == source) {
                // "_source" is an internal mark for filtering. It is removed from a copy, because
                // the stored row needs it for the next call; each income row must carry it.
                Json row = r;
                row.erase("_source");
                list.push_back(row);
            }
        return RouteTable::ok({{"list", DemoContent::page(list, call.page(), call.limit())}});
    });

    add("/api/user/list_bankcard", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        return RouteTable::ok(
            {{"list", DemoContent::page(c.bankcards[call.uid()], call.page(), call.limit(10))}});
    });

    // Type 0 is a bank card and type 1 a USDT account. Each format check names its type, so an
    // unknown or missing type (-1) passes them and is stopped by the last one.
    add("/api/user/add_bankcard", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const long long type = call.integer("type", -1);
        const std::string card = call.text("card"), name = call.text("name");
        if (type == 0 && (!digitsOnly(card) || card.size() < 12 || card.size() > 19))
            return RouteTable::refuse("请输入正确的银行卡号");
        if (type == 0 && (name.empty() || characters(name) > 20))
            return RouteTable::refuse("请输入持卡人姓名");
        // Only the length and the first letter of the address are checked. The length is tested
        // before card[0] is read, and the name must be the network's name instead of a person's.
        if (type == 1 && (card.size() != 34 || card[0] != 'T' || name != "TRC20"))
            return RouteTable::refuse("请输入正确的 TRC20 地址");
        if (type != 0 && type != 1)
            return RouteTable::refuse("账户类型错误");
        auto& cards = c.bankcards[call.uid()];
        // The fifth account is accepted while four are stored; the sixth is refused.
        if (cards.size() >= 5)
            return RouteTable::refuse("最多添加 5 个账户");
        // Compares the number alone, whatever the type or holder.
        for (const auto& k : cards)
            if (k["card"] == card)
                return RouteTable::refuse("该账户已添加");
        // The first account becomes the default. This is evaluated before the account is added,
        // while the list can still be empty.
        Json account = {{"id", c.newId()},
                        {"bank", type == 0 ? "银行卡" : "USDT"},
                        {"card_type", type == 0 ? "储蓄卡" : "TRC20"},
                        {"name", name},
                        {"card", card},
                        {"is_default", cards.empty() ? 1 : 0}};
        cards.push_back(account);
        return Reply{RouteTable::envelope(1, "添加成功", account), 200};
    });

    add("/api/user/del_bankcard", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        auto& cards = c.bankcards[call.uid()];
        const long long id = call.integer("id", -1);
        for (auto it = cards.begin(); it != cards.end(); ++it)
            if ((*it)["id"] == id) {
                // Must be read before the erase, which invalidates the iterator. For the same
                // reason the loop returns straight after the removal instead of advancing.
                const bool wasDefault = (*it)["is_default"] == 1;
                cards.erase(it);
                // Passes the default on to the first account left, so that deleting it does not
                // leave the remaining ones without a default.
                if (wasDefault && !cards.empty())
                    cards.front()["is_default"] = 1;
                return Reply{RouteTable::envelope(1, "删除成功", {{"id", id}}), 200};
            }
        return RouteTable::refuse("账户不存在");
    });
}

// Articles sent in, their preview and their list.
void installUserContributions(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    // Permission comes from "create_content" in the user's own row. A missing entry counts as not
    // allowed, and its "msg", if present, replaces the standard refusal.
    add("/api/usercontents/create_update", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const auto me = c.users.byUid(call.uid());
        const Json allow = me->value("create_content", Json::object());
        if (allow.value("allow", 0) != 1)
            return RouteTable::refuse(allow.value("msg", std::string("暂无投稿权限")));
        const std::string title = call.text("title"), body = call.text("body"),
                          cover = call.text("cover");
        // With exceptions turned off, text that is not valid JSON gives a discarded value, which
        // is not an array and so falls to the tag check below.
        const Json tags = Json::parse(call.text("tags"), nullptr, false);
        if (title.empty() || body.empty() || cover.empty())
            return RouteTable::refuse("标题、正文和封面不能为空");
        if (!tags.is_array() || tags.empty() || tags.size() > 5)
            return RouteTable::refuse("请添加 1 到 5 个标签");
        for (const auto& t : tags)
            if (!t.is_string() || t.get<std::string>().empty())
                return RouteTable::refuse("标签格式错误");
        // The cover is known to be non-empty here, so its first character can be read. A path is
        // completed with the file server's address; anything else is kept as sent.
        const std::string picture = cover[0] == '/' ? c.files + cover : cover;
        // Inserted at the front, so the list shows the newest first. Its "_status" is 0, awaiting
        // a decision, while list_usercontents asks for 2 by default, so a new article appears
        // there only when the call sends status 0.
        c.contributions[call.uid()].insert(c.contributions[call.uid()].begin(),
                                           Json{{"title", title},
                                                {"created_at", DemoContent::timeText(0)},
                                                {"income", "0.00"},
                                                {"denied_reason", ""},
                                                {"cid", 0},
                                                {"cover", picture},
                                                {"_status", 0}});
        return Reply{RouteTable::envelope(1, "投稿成功，请等待审核", {{"status", 0}}), 200};
    });

    // The data is one HTML string. The title is plain text and must be escaped before it goes
    // between the tags, while the body is rendered as Markdown with the file server's address at
    // hand.
    add("/api/usercontents/preview", [](DemoContent& c, const DemoCall& call) {
        std::string html;
        if (!call.text("title").empty())
            html = "<h2>" + MarkdownHtml::escape(call.text("title")) + "</h2>";
        return RouteTable::ok(html + MarkdownHtml::render(call.text("body"), c.files));
    });

    add("/api/usercontents/list_usercontents", [](DemoContent& c, const DemoCall& call) {
        const long long status = call.integer("status", 2);
        std::vector<Json> list;
        // "_status" serves this filter only and is removed from a copy, as with the income rows.
        for (const auto& r : c.contributions[call.uid()])
            if (r["_status"] == status) {
                Json row = r;
                row.erase("_status");
                list.push_back(row);
            }
        return RouteTable::ok({{"list", DemoContent::page(list, call.page(), 15)}});
    });
}

// The service chat and the unread counts.
void installUserMessages(StandinServer& server) {
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/message/feedback", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // A chat is stored oldest first. It is copied in reverse before paging, so page 1 holds
        // the latest 30 messages.
        const auto& chat = c.chats[call.uid()];
        const std::vector<Json> newestFirst(chat.rbegin(), chat.rend());
        return RouteTable::ok(DemoContent::page(newestFirst, call.page(), 30));
    });

    add("/api/message/feeding", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        const std::string content = call.text("content");
        // Type 1 is text; every other number is treated as a picture, so 7 becomes 2.
        const long long type = call.integer("type", 1) == 1 ? 1 : 2;
        // Applies to both types, so a picture address is held to 500 characters as well.
        if (content.empty() || characters(content) > 500)
            return RouteTable::refuse("消息内容为 1 到 500 个字");
        // A picture must come as a full address on the file server; unlike a thumb or a cover, a
        // bare path is not completed here.
        if (type == 2 && content.rfind(c.files + "/", 0) != 0)
            return RouteTable::refuse("图片地址无效");
        Json message = {{"status", 1},
                        {"messageType", type},
                        {"message", content},
                        {"createdAt", DemoContent::timeText(0)}};
        // Stores two entries, the user's message with status 1 and an automatic answer with status
        // 2. The reply carries only the first; the answer shows up when feedback is next read,
        // ahead of the message because that list is reversed.
        auto& chat = c.chats[call.uid()];
        chat.push_back(message);
        chat.push_back({{"status", 2},
                        {"messageType", 1},
                        {"message", "已收到你的消息，客服会尽快回复。工作时间：每天 10:00-22:00"},
                        {"createdAt", DemoContent::timeText(0)}});
        return Reply{RouteTable::envelope(1, "发送成功", message), 200};
    });

    add("/api/message/getUnreadCount", [](DemoContent& c, const DemoCall& call) {
        // The guest test comes first, so no row is looked up for a caller who may not have one.
        const long long replies =
            call.guest() ? 0 : c.users.byUid(call.uid())->value("unread_reply", 0LL);
        Json data = Json::object();
        data["systemNoticeCount"] = call.guest() ? 0 : 1;
        data["feedCount"] = replies;
        // Both notices are sent to guests too, although their counts are then 0.
        data["systemNotice"] = noticeFeed(1, "欢迎来到 Orvane，新版桌面客户端已上线", 1, 3600);
        data["feed"] = noticeFeed(2, "你的反馈已处理，感谢支持", 2, 7200);
        return RouteTable::ok(std::move(data));
    });

    add("/api/message/reset_unread_msg", [](DemoContent& c, const DemoCall& call) {
        if (call.guest())
            return DemoCall::needLogin();
        // Clears the number that getUnreadCount reports as "feedCount".
        c.users.update(call.uid(), [](Json& u) { u["unread_reply"] = 0; });
        return RouteTable::ok({{"unread_reply", 0}});
    });
}

} // namespace

// Adds the four groups, in which no path occurs twice. A new handler belongs in the group whose
// content it shares.
void UserRoutes::install(StandinServer& server) {
    installUserProfile(server);
    installUserMoney(server);
    installUserContributions(server);
    installUserMessages(server);
}
