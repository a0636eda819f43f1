#pragma once

#include "model/json.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class UserTable;

/// The demo site's content and everything the demo users change in it: the catalogue (articles,
/// series, event timelines), the community (topics, posts), comments with replies, the shop, and
/// each user's likes, favourites, follows, club memberships, unlocks, records, accounts and chat.
/// Built by code from compact tables so that it is rich without a large fixture. Every member is
/// guarded by `mutex`; the route handlers hold it for the whole of one request.
class DemoContent {
public:
    /// Builds the content; picture addresses start with `filesUrl` + "/img/". Adds the demo
    /// creators to `users`.
    DemoContent(std::string filesUrl, UserTable& users);

    std::mutex mutex;

    const std::string files;
    UserTable& users;

    // The catalogue. Content items are the full records ("content" holds the HTML body).
    Json categories = Json::array();
    Json tags = Json::array();
    std::vector<Json> contents;
    std::map<long long, size_t> contentAt;
    /// Series by content id; episodes without their addresses.
    std::map<long long, Json> skits;
    /// Event timelines by content id: {"title", "desc", "cids"}.
    std::map<long long, Json> events;
    Json homeBanner = Json::array();
    Json searchWords = Json::array();
    /// The id of the tag whose label page lists the showcase, the fixed reading content that
    /// shows every rule of the reading screens (its name holds "/" and "%").
    static constexpr long long kShowcaseTag = 199;
    Json showcaseTag = Json::object();
    /// The cards of the showcase: the article 19001, the series 19101 to 19104 and the timelines
    /// 19201 to 19203.
    std::vector<Json> showcase;

    // The community.
    Json topicCates = Json::array();
    std::vector<Json> topics;
    std::vector<Json> posts;
    Json communityBanner = Json::array();
    /// How long a published post waits before it is approved.
    std::chrono::milliseconds approvalDelay{5000};
    /// Approves the published posts whose wait is over; called under `mutex` before every
    /// operation answers.
    void approveDue();

    // Comments: content comments keyed "coid", post comments keyed "id"; replies sit in their
    // parent's "_replies" and a quoted comment in "_quote" (kept apart from what is sent).
    std::vector<Json> contentComments;
    std::vector<Json> postComments;
    long long nextCommentId = 900000;

    // The shop and the rest of the site.
    Json vipProducts = Json::array();
    Json coinProducts = Json::array();
    Json appCategories = Json::array();
    std::vector<Json> apps;
    Json appBanner = Json::array();
    Json contactGroups = Json::array();
    Json adverts = Json::object();
    Json bloggerInfo = Json::object();

    // What users did, by uid.
    std::set<std::pair<long long, long long>> contentLikes, contentFavorites;
    std::set<std::pair<long long, long long>> postLikes, postFavorites;
    std::set<std::pair<long long, long long>> contentCommentLikes, postCommentLikes;
    /// (follower uid, followed uid).
    std::set<std::pair<long long, long long>> follows;
    /// (member uid, club owner uid).
    std::set<std::pair<long long, long long>> clubMembers;
    std::set<std::pair<long long, long long>> unlockedEpisodes;
    /// (uid, rated uid).
    std::set<std::pair<long long, long long>> scores;
    std::set<long long> mailSubscribers;
    std::set<std::pair<long long, std::string>> redeemed;
    std::map<long long, std::vector<Json>> orders, spending, income, withdrawals, bankcards, chats,
        contributions, repliesToMe;
    std::map<std::string, std::string> emailCodes;
    /// The e-mails the site would have sent, oldest first: {"to", "code", "at"}.
    std::vector<Json> mails;
    /// Each of them is also written to the standard error.
    bool mailToConsole = false;
    /// Orders created for online payment by their number, waiting for the cashier page.
    std::map<std::string, Json> pendingPayments;
    /// Login names to SHA-256 (hex) of "orvane:" + password.
    std::map<std::string, std::string> passwords;
    /// The password of every demo user.
    static constexpr const char* kDemoPassword = "orvane123";
    /// Gives every user of the table who has none the demo password (users added after the
    /// content was built, such as the series buyers).
    void givePasswords();
    long long nextId = 500000;

    const Json* content(long long cid) const;
    Json* contentMut(long long cid);
    Json* post(long long id);
    Json* topic(long long id);
    Json* episode(long long id, long long* cid = nullptr);
    Json* contentComment(long long coid, Json** parent = nullptr);
    Json* postComment(long long id, Json** parent = nullptr);

    /// The list card of a content item for `uid`.
    Json contentCard(const Json& item) const;
    /// The "cur" of a detail page for `uid`.
    Json contentDetail(const Json& item, long long uid) const;
    /// A post as the feeds show it to `uid`; `withBody` adds "content" (videos locked for a
    /// reader outside the author's paid club).
    Json postView(const Json& post, long long uid, bool withBody = false) const;
    Json contentCommentView(const Json& c, long long uid, bool withReplies = true) const;
    Json postCommentView(const Json& c, long long uid, bool withReplies = true) const;
    /// The public part of a user (what other readers may see), with the flags of `viewer`.
    Json publicUser(long long uid, long long viewer) const;
    /// A comment author map ("member").
    Json member(long long uid) const;

    /// Records a coin movement of `uid` (type 1 income, 2 spending).
    void addSpending(long long uid, int type, long long coins, const std::string& source,
                     const std::string& desc);
    /// Every value of the content in one list, to find the pictures it names.
    Json everything() const;
    /// A new unique id.
    long long newId() { return ++nextId; }
    /// An advert or banner item opening `urlStr` (a page of the program when `redirectType` is 1,
    /// the browser otherwise).
    static Json advert(long long id, const std::string& title, const std::string& imgUrl,
                       const std::string& urlStr, int redirectType);

    /// "yyyy-MM-dd HH:mm:ss", `secondsAgo` before now.
    static std::string timeText(long long secondsAgo);
    static std::string dateText(long long secondsAgo);
    /// SHA-256 hex of "orvane:" + `password`.
    static std::string passwordHash(const std::string& password);
    /// The page `page` (from 1) of `items`, `limit` a page; empty past the end.
    static Json page(const std::vector<Json>& items, long long page, long long limit);

private:
    void buildCatalogue();
    void buildCommunity();
    void buildComments();
    void buildShop();
    void buildProducts();
    void buildApps();
    void buildContacts();
    void buildUsers();
    void buildRecords();
    void buildOrders();
    void buildIncome();
    void buildAccounts();
    void buildContributions();
    void buildChats();
    void buildRepliesToMe();
    std::string img(const std::string& path) const { return files + "/img/" + path; }
};
