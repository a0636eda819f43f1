/*
 * Registers the handlers for login, registration and email binding, which all work on one shared
 * DemoContent. Each handler tests its input step by step and refuses before it changes anything.
 * Passwords and users are separate tables joined by the username, while sessions and updates go by
 * uid. An email code is stored by sendEmailCode, can be tested by validateEmailCode without being
 * used up, and is removed once bindEmail or changeEmail succeeds.
 */
#include "core/account_routes.h"

#include "core/demo_call.h"
#include "core/demo_content.h"
#include "core/demo_routes.h"
#include "core/standin_server.h"
#include "core/user_table.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <regex>

namespace {

using Reply = RouteTable::Reply;

// Serves for names and passwords alike; the limits are inclusive and count bytes. The cast is
// needed because isalnum is undefined for the negative values a plain char can hold. An underscore
// fails, so registration cannot create a name like those of the demo accounts.
bool validName(const std::string& s, size_t min, size_t max) {
    if (s.size() < min || s.size() > max)
        return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

// Gives local time as 19 characters, such as "2024-01-31 08:05:09", which fits the buffer with its
// ending zero. localtime_r fills the caller's struct, so no static buffer is shared between calls.
std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool validEmail(const std::string& s) {
    static const std::regex pattern(R"(^[A-Za-z0-9.\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)");
    return s.size() <= 100 && std::regex_match(s, pattern);
}

// For equal lengths the time taken does not show where the first difference lies. The size test
// must come first, since CRYPTO_memcmp reads a.size() bytes from both.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Joins four random bytes into one number, keeps the remainder below 1000000 and pads it with
// zeros. The bytes 00 0f 42 47 make 1000007, so the code is "000007". The remainder has at most
// six digits, so the padding count cannot go negative.
std::string sixDigits() {
    unsigned char raw[4];
    RAND_bytes(raw, sizeof raw);
    const unsigned v = (unsigned(raw[0]) << 24 | unsigned(raw[1]) << 16 | unsigned(raw[2]) << 8 |
                        unsigned(raw[3])) %
                       1000000u;
    std::string out = std::to_string(v);
    return std::string(6 - out.size(), '0') + out;
}

// The demo accounts are named with an underscore ("lin_xiaoyu"), which the client's account
// field cannot type: a name without its underscores logs in as the account it names.
std::string loginName(const DemoContent& c, const std::string& typed) {
    // An exact name wins, so an account registered as "linxiaoyu" is not taken for "lin_xiaoyu".
    // Without a match in the loop either, the typed text goes back unchanged and the caller's
    // lookup fails.
    if (c.passwords.count(typed))
        return typed;
    for (const auto& [name, hash] : c.passwords) {
        std::string bare = name;
        bare.erase(std::remove(bare.begin(), bare.end(), '_'), bare.end());
        if (bare == typed)
            return name;
    }
    return typed;
}

Reply bindEmail(DemoContent& c, const DemoCall& call, bool change) {
    if (call.guest())
        return DemoCall::needLogin();
    const std::string email = call.text("email");
    const std::string code = call.text("code");
    if (!validEmail(email))
        return RouteTable::refuse("请输入正确的邮箱");
    // Codes are kept by address, so a code sent to one address does not prove another.
    const auto it = c.emailCodes.find(email);
    if (it == c.emailCodes.end() || !sameText(it->second, code))
        return RouteTable::refuse("验证码错误或已过期");
    // Relies on the uid of a call that is no guest belonging to a user in the table.
    const bool has = !c.users.byUid(call.uid())->value("email", std::string()).empty();
    // Binding needs an account without an email, changing needs one that has it. A refusal here
    // leaves the code in place, so it still works on the other route.
    if (change != has)
        return RouteTable::refuse(change ? "你还没有绑定邮箱" : "你已绑定邮箱，请使用修改邮箱");
    // Removed only after every test has passed, which makes a code good for one binding.
    c.emailCodes.erase(it);
    c.users.update(call.uid(), [&](Json& u) { u["email"] = email; });
    return Reply{
        RouteTable::envelope(1, change ? "邮箱修改成功" : "邮箱绑定成功", {{"email", email}}), 200};
}

} // namespace

void AccountRoutes::install(StandinServer& server) {
    // The reference to the server is used only while install runs; the handlers capture nothing
    // and get their content and call as arguments.
    const auto add = [&server](const char* path, DemoRoutes::Handler h) {
        DemoRoutes::add(server, path, std::move(h));
    };

    add("/api/account/loginByPassword", [](DemoContent& c, const DemoCall& call) {
        std::string name = call.text("username");
        const std::string password = call.text("password");
        if (name.empty() || password.empty())
            return RouteTable::refuse("请输入账号和密码");
        // Resolved before both lookups, so the password and the user are sought under the same
        // name.
        name = loginName(c, name);
        const auto it = c.passwords.find(name);
        const auto user = c.users.byUsername(name);
        // An unknown name and a wrong password get the same refusal, so the reply does not tell
        // which it was. The iterator is tested before it is read.
        if (it == c.passwords.end() || !user ||
            !sameText(it->second, DemoContent::passwordHash(password)))
            return RouteTable::refuse("账号或密码错误");
        const std::string token = c.users.startSession((*user)["uid"].get<long long>());
        c.users.update((*user)["uid"].get<long long>(), [](Json& u) {
            // A user without a count is taken as 0, so this login makes it 1.
            u["login_count"] = u.value("login_count", 0LL) + 1;
            u["lastactivity"] = DemoContent::timeText(0);
        });
        return Reply{RouteTable::envelope(1, "登录成功", token), 200};
    });

    add("/api/account/registerByPassword", [](DemoContent& c, const DemoCall& call) {
        const std::string name = call.text("username"), password = call.text("password");
        if (!validName(name, 4, 20))
            return RouteTable::refuse("账号为 4 到 20 位字母或数字");
        if (!validName(password, 6, 20))
            return RouteTable::refuse("密码为 6 到 20 位字母或数字");
        // Both tables are asked, because a user may exist without a password entry.
        if (c.passwords.count(name) || c.users.byUsername(name))
            return RouteTable::refuse("账号已存在");
        // The new uid is one above the largest in use and at least 1001. With 1003 and 1010
        // present it is 1011, which gives the code "OV1011" and the aff 81011.
        long long uid = 1000;
        for (const auto& u : c.users.all())
            uid = std::max(uid, u.value("uid", 0LL));
        ++uid;
        const std::string id = std::to_string(uid);
        const std::string code = "OV" + id;
        Json u = Json::object();
        u["uid"] = uid;
        u["uuid"] = "u-" + id + "-new";
        u["username"] = name;
        u["nickname"] = "用户" + id;
        u["aff"] = 80000 + uid;
        u["created_at"] = DemoContent::timeText(0);
        u["regdate"] = DemoContent::dateText(0);
        u["lastactivity"] = DemoContent::timeText(0);
        u["channel"] = "pwa";
        u["app_version"] = "1.4.0";
        u["thumb"] = c.files + "/img/avatar/guest.png";
        u["new_user"] = true;
        u["login_count"] = 1;
        u["money"] = 15;
        u["coins"] = 15;
        u["create_content"] = {{"allow", 0}, {"msg", "等级达到 2 级后可投稿"}};
        u["share"] = {
            {"aff_code", code},
            {"share_url", "https://www.orvane.net/?aff=" + code},
            {"share_text", "我在 Orvane 看到很多好内容，填写邀请码 " + code + " 一起来看看"}};
        u["chat"] = {{"token", "chat-" + id},
                     {"via", "pwa"},
                     {"key", ""},
                     {"iv", ""},
                     {"img_base", c.files},
                     {"line", c.files + "/chat"}};
        c.users.add(u);
        c.passwords[name] = DemoContent::passwordHash(password);
        // The 15 matches the money and coins set above; change them together, or the record no
        // longer explains the balance.
        c.addSpending(uid, 1, 15, "新人奖励", "注册赠送金币");
        const std::string token = c.users.startSession(uid);
        return Reply{RouteTable::envelope(1, "注册成功", token), 200};
    });

    add("/api/account/sendEmailCode", [](DemoContent& c, const DemoCall& call) {
        // Here and in validateEmailCode the address comes in the "username" field, while the
        // binding routes read "email".
        const std::string email = call.text("username");
        if (!validEmail(email))
            return RouteTable::refuse("请输入正确的邮箱");
        const std::string code = sixDigits();
        // A second request for an address replaces its code, so only the latest one is accepted.
        c.emailCodes[email] = code;
        // No mail leaves the stand-in: the code is kept where a tester looks for it.
        Json mail = Json::object();
        mail["to"] = email;
        mail["code"] = code;
        mail["at"] = nowText();
        c.mails.push_back(mail);
        if (c.mailToConsole)
            std::cerr << "standin_server: mail to " << email << ": code " << code << std::endl;
        return Reply{RouteTable::envelope(1, "验证码已发送", {{"expire", 600}}), 200};
    });

    add("/api/account/validateEmailCode", [](DemoContent& c, const DemoCall& call) {
        const auto it = c.emailCodes.find(call.text("username"));
        if (it == c.emailCodes.end() || !sameText(it->second, call.text("code")))
            return RouteTable::refuse("验证码错误或已过期");
        // The code stays stored, so the binding that follows can still present it.
        return Reply{RouteTable::envelope(1, "验证码正确", {{"valid", 1}}), 200};
    });

    add("/api/account/bindEmail",
        [](DemoContent& c, const DemoCall& call) { return bindEmail(c, call, false); });
    add("/api/account/changeEmail",
        [](DemoContent& c, const DemoCall& call) { return bindEmail(c, call, true); });
}
