#include "core/demo_content.h"

#include "core/user_table.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr long long kDay = 86400;

struct Creator {
    long long uid;
    const char* username;
    const char* nickname;
    const char* tags;
    int auth;
    int club; // price of a month; 0 for no club
    int official;
};

// uid 1001 to 1003 come from the users fixture; these join them.
const Creator kCreators[] = {
    {1004, "su_wan", "苏晚", "旅行,摄影", 1, 25, 0},
    {1005, "zhou_ye", "周野", "数码,评测", 1, 35, 0},
    {1006, "xu_an", "许安", "美食,咖啡", 0, 0, 0},
    {1007, "jiang_xiaobei", "江小北", "电影,短剧", 1, 0, 0},
    {1008, "he_xi", "何夕", "摄影,城市", 1, 20, 0},
    {1009, "tang_tang", "唐棠", "猫,生活", 0, 0, 0},
    {1010, "orvane_official", "Orvane 官方", "公告", 1, 0, 1},
};

struct Category {
    long long mid;
    const char* name;
    const char* type;
    long long author;
    std::vector<const char*> titles;
    std::vector<const char*> paragraphs;
};

const std::vector<Category>& catalogue() {
    static const std::vector<Category> all = {
        {2,
         "影视",
         "category",
         1007,
         {"十部冷门但封神的国产纪录片", "《山河故人》重映：二十年后再看这座小城",
          "年度十佳电影片单，第一名实至名归", "从剧本到银幕：一部短片的诞生",
          "那些被低估的悬疑剧，你看过几部？", "动画电影的黄金时代回来了吗",
          "配乐大师的十首经典电影原声", "经典港片里的城市记忆", "一口气看完的八部高分短剧",
          "导演访谈：用镜头记录普通人", "冬季追剧指南：这些新剧值得期待",
          "纪录片《江河》幕后拍摄日记"},
         {"这一次我们把镜头对准了那些容易被忽略的作品，它们没有铺天盖地的宣传，却在口碑里慢慢发酵"
          "。",
          "好的影像不需要太多解释，一个长镜头、一段留白，就足够让人记很久。",
          "片单按观看难度排列，从轻松的入门作品到需要静下心来的长片，周末刚好看完一部。"}},
        {3,
         "科技",
         "category",
         1005,
         {"新一代笔记本续航实测：谁是真正的长跑王", "家用 NAS 入门：从选盘到备份",
          "手机摄影进阶：夜景模式的秘密", "开源软件如何改变了我们的工作方式", "智能家居避坑指南",
          "一文看懂芯片制程的数字游戏", "机械键盘轴体全解析", "老电脑焕新：轻量系统推荐",
          "AI 绘图工具横评", "无线耳机降噪原理科普", "自建博客的五种方式", "电动车冬季续航真相"},
         {"测试环境统一为室温 22 度、屏幕亮度 200 尼特，所有数据取三次平均值。",
          "参数只是参考，真正决定体验的是日常使用中的那些细节：发热、噪音和稳定性。",
          "如果预算有限，优先把钱花在最常用的功能上，其余的都可以慢慢升级。"}},
        {4,
         "生活",
         "category",
         1006,
         {"一个人的周末早午餐", "极简收纳：三十天整理计划", "城市阳台种菜全记录",
          "零基础学做手冲咖啡", "冬季暖身汤的八种做法", "租房改造：两千元焕新小屋",
          "坚持晨跑一年后的变化", "给父母挑选智能手机的建议", "周末逛菜市场的乐趣",
          "手账排版灵感合集", "养猫新手必看清单", "睡眠质量提升的小习惯"},
         {"生活的仪式感不一定要花很多钱，一束花、一顿认真做的饭，就能让一天变得不一样。",
          "我把这段时间的尝试都记了下来，有成功也有失败，希望对你有一点点帮助。",
          "最重要的是坚持，哪怕每天只做一点点，一个月后也会看到变化。"}},
        {5,
         "旅行",
         "category",
         1004,
         {"大理慢生活：在洱海边住一周", "川西自驾路线全攻略", "冬天去哈尔滨看冰雪大世界",
          "一日游｜杭州西湖边的小众路线", "青甘大环线十天行程分享", "厦门鼓浪屿的清晨",
          "西双版纳雨林徒步记", "重庆 8D 城市怎么玩", "在敦煌看一场沙漠日落",
          "成都美食地图：本地人推荐", "长白山天池看雪攻略", "苏州园林里的四季"},
         {"出发前做好功课，但也别把行程排得太满，留一点时间给意外的风景。",
          "住宿选在老城区，步行就能到大部分景点，早晚的街道最有烟火气。",
          "这条路线适合三到五天的假期，淡季出行人少景美，价格也更友好。"}},
        {6,
         "会员专区",
         "secret",
         1002,
         {"会员独享：年度深度报告合集", "独家专访：一位纪录片导演的十年",
          "幕后花絮：纪录片未公开片段", "城市观察笔记第一期：早高峰", "城市观察笔记第二期：夜市",
          "城市观察笔记第三期：老街", "会员专栏：如何写好一篇影评", "会员专栏：摄影构图十讲",
          "独家：创作者收入报告", "会员问答：你最想看的选题", "年终盘点：会员最爱的二十篇",
          "新年特辑：下一站去哪里"},
         {"这是仅对会员开放的深度内容，感谢你对创作者的支持。",
          "本期我们走访了十二位受访者，整理出三万字的访谈记录，这里是精华部分。",
          "欢迎在评论区留下你的想法，下一期的选题会从大家的留言中挑选。"}},
    };
    return all;
}

const char* kTagNames[] = {"纪录片", "电影", "短剧", "导演", "配乐", "数码",    "评测", "AI",
                           "电脑",   "家居", "美食", "咖啡", "收纳", "运动",    "猫",   "旅行",
                           "自驾",   "古镇", "雪景", "城市", "摄影", "会员独享"};

const char* kComments[] = {"写得太好了，收藏了慢慢看",
                           "第三段说到心坎里了",
                           "已经按照攻略安排上了，谢谢博主",
                           "求更新下一期！",
                           "图片拍得真好看，用的什么设备？",
                           "这个角度很新颖，学到了",
                           "看完立刻去试了一下，效果不错",
                           "有没有更详细的版本？",
                           "支持一下，期待更多作品",
                           "同感，我也有类似的经历",
                           "文中提到的那部片子在哪里能看？",
                           "实用！转给朋友了",
                           "这期质量很高",
                           "每周都在等更新",
                           "细节满满，辛苦了",
                           "哈哈哈太真实了",
                           "说得有道理，但我有不同看法",
                           "请问具体花了多少钱？",
                           "收藏从未停止，学习从未开始",
                           "第一次评论，表白作者"};

const char* kReplies[] = {"谢谢支持！",   "同问",       "用的是手机，没有后期", "下周就更新",
                          "我也这么觉得", "可以私信我", "哈哈哈是的",           "已经在路上了"};

struct TopicRow {
    long long id;
    long long cate;
    const char* name;
    const char* intro;
    std::vector<const char*> titles;
};

const std::vector<TopicRow>& topicRows() {
    static const std::vector<TopicRow> all = {
        {101,
         1,
         "每日观影打卡",
         "每天一部好电影，记录你的观影感受",
         {"今天看了《海上钢琴师》，还是会哭", "打卡第 100 天，分享我的年度片单",
          "周末二刷了一部老片，发现很多细节", "有人一起看悬疑片吗？", "这部冷门片值得更多人看到",
          "深夜电影推荐：适合一个人看的片子", "春节档你最期待哪一部？", "影院重映的经典片合集"}},
        {102,
         1,
         "纪录片推荐",
         "好看的纪录片都在这里",
         {"推荐一部讲手艺人的纪录片", "自然类纪录片 TOP10", "看完《河西走廊》想去甘肃了",
          "美食纪录片越看越饿", "城市纪录片里的老上海", "适合和孩子一起看的纪录片",
          "历史纪录片入门清单", "这部纪录片的配乐绝了"}},
        {103,
         2,
         "今天吃什么",
         "一日三餐，认真吃饭",
         {"十分钟搞定的快手早餐", "冬天必吃的一锅炖", "第一次做红烧肉就成功了",
          "减脂期也能吃的晚餐", "周末在家做火锅", "分享我的便当日记", "自制酸奶零失败",
          "楼下新开的面馆太好吃了"}},
        {104,
         2,
         "我的房间",
         "晒晒你的小窝",
         {"十平米小卧室改造", "出租屋也可以很温馨", "我的书桌角落", "绿植多到数不过来",
          "极简风客厅分享", "灯光改造前后对比", "猫和我的小家", "换季收纳好帮手"}},
        {105,
         2,
         "萌宠日常",
         "毛孩子的快乐生活",
         {"我家猫今天又拆家了", "新来的小狗第一天回家", "橘猫的减肥计划失败了",
          "给猫咪做了生日蛋糕", "狗狗学会握手啦", "猫咪睡姿大赏", "带狗狗去海边", "领养代替购买"}},
        {106,
         3,
         "桌面分享",
         "工作台也要好看",
         {"程序员的双屏桌面", "白色系桌面搭配", "极简桌面只留三样东西", "游戏玩家的 RGB 桌面",
          "小空间桌面收纳方案", "升降桌用了一年的感受", "我的写作角落", "键盘和鼠标垫的配色"}},
        {107,
         3,
         "数码开箱",
         "新玩具第一时间分享",
         {"新手机开箱：这次的屏幕真不错", "千元耳机开箱体验", "入手了一台胶片相机",
          "平板电脑一周使用感受", "智能手表值不值得买", "开箱一台迷你主机", "电子书阅读器对比",
          "这个充电宝设计很巧妙"}},
        {108,
         4,
         "周末去哪儿",
         "短途出行灵感",
         {"城郊露营好去处", "周末爬山路线推荐", "一个人的博物馆之旅", "古镇一日游攻略",
          "适合拍照的咖啡馆", "周边温泉推荐", "骑行环湖一圈", "秋天的银杏大道"}},
        {109,
         4,
         "城市夜景",
         "灯火里的城市",
         {"外滩夜景机位分享", "重庆洪崖洞的夜晚", "天台上的城市灯光", "雨夜的街道", "跨年夜的烟花",
          "夜跑时拍到的桥", "凌晨四点的城市", "霓虹灯下的老街"}},
        {110,
         4,
         "旅行攻略",
         "攻略、避坑、路线都在这里",
         {"第一次出国自由行攻略", "高铁出行省钱技巧", "新疆自驾注意事项", "带父母旅行的经验",
          "穷游东南亚半个月", "旅行必备清单", "景区避坑指南", "如何订到便宜的酒店"}},
    };
    return all;
}

const char* kTopicCates[] = {"影视", "生活", "数码", "旅行"};

const char* kAppNames[] = {"轻记账",   "番茄专注", "云笔记",     "天气通",   "扫描全能王",
                           "翻译官",   "听书",     "漫画岛",     "音乐盒",   "壁纸精选",
                           "跑步助手", "菜谱大全", "地铁通",     "相机滤镜", "日历提醒",
                           "密码管家", "文件快传", "二次元画板", "拼图游戏", "象棋大师",
                           "单词卡片", "小说阅读", "播客精选",   "视频剪辑"};

std::string hex(const unsigned char* bytes, unsigned n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

Json advert(long long id, const std::string& title, const std::string& imgUrl,
            const std::string& urlStr, int redirectType) {
    Json a = Json::object();
    a["id"] = id;
    a["title"] = title;
    a["img_url"] = imgUrl;
    a["url_str"] = urlStr;
    a["redirect_type"] = redirectType;
    a["report_id"] = id;
    a["report_type"] = 1;
    return a;
}

Json withoutInternal(const Json& value) {
    Json out = Json::object();
    for (const auto& [k, v] : value.items())
        if (k.empty() || k[0] != '_')
            out[k] = v;
    return out;
}

} // namespace

DemoContent::DemoContent(std::string filesUrl, UserTable& userTable)
    : files(std::move(filesUrl)), users(userTable) {
    buildUsers();
    buildCatalogue();
    buildCommunity();
    buildComments();
    buildShop();
}

std::string DemoContent::timeText(long long secondsAgo) {
    const std::time_t t = std::time(nullptr) - secondsAgo;
    std::tm tm{};
    localtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
    return out;
}

std::string DemoContent::dateText(long long secondsAgo) {
    return timeText(secondsAgo).substr(0, 10);
}

std::string DemoContent::passwordHash(const std::string& password) {
    const std::string text = "orvane:" + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
    return hex(digest, n);
}

Json DemoContent::page(const std::vector<Json>& items, long long page, long long limit) {
    Json out = Json::array();
    if (page < 1 || limit < 1)
        return out;
    const unsigned long long from = (unsigned long long)(page - 1) * (unsigned long long)limit;
    for (unsigned long long i = from; i < items.size() && i < from + (unsigned long long)limit; ++i)
        out.push_back(items[i]);
    return out;
}

void DemoContent::buildUsers() {
    for (const Creator& c : kCreators) {
        const std::string id = std::to_string(c.uid);
        Json u = Json::object();
        u["uid"] = c.uid;
        u["uuid"] = "u-" + id + "-demo";
        u["username"] = c.username;
        u["nickname"] = c.nickname;
        u["aff"] = 80000 + c.uid;
        u["thumb"] = img("avatar/" + id + ".jpg");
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
        if (c.club) {
            u["post_club_id"] = c.uid - 950;
            u["post_club_month"] = c.club;
            u["post_club_quarter"] = c.club * 3 - 10;
            u["post_club_year"] = c.club * 10;
            u["post_club_number_num"] = 20 + int(c.uid % 9) * 11;
            u["post_club_total"] = (20 + int(c.uid % 9) * 11) * c.club;
            u["income_money"] = 1500;
        }
        users.add(u);
    }
    for (const Json& u : users.all())
        passwords[u.value("username", std::string())] = passwordHash("orvane123");
}

void DemoContent::buildCatalogue() {
    std::mt19937 rng(20251216);
    const auto pick = [&](int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; };

    // The tab shown first is not the first tab; the first lists nothing yet.
    categories.push_back({{"mid", 7}, {"name", "关注"}, {"type", "category"}, {"show_first", 0}});
    categories.push_back({{"mid", 1}, {"name", "推荐"}, {"type", "category"}, {"show_first", 1}});
    for (const Category& c : catalogue())
        categories.push_back(
            {{"mid", c.mid}, {"name", c.name}, {"type", c.type}, {"show_first", 0}});
    for (size_t i = 0; i < std::size(kTagNames); ++i)
        tags.push_back({{"mid", 101 + long(i)}, {"name", kTagNames[i]}});

    const auto tagsFor = [&](long long mid, int n) {
        static const std::map<long long, std::vector<int>> byCat = {{2, {0, 1, 2, 3, 4}},
                                                                    {3, {5, 6, 7, 8}},
                                                                    {4, {9, 10, 11, 12, 13, 14}},
                                                                    {5, {15, 16, 17, 18, 19}},
                                                                    {6, {21, 0, 19, 20}}};
        Json out = Json::array();
        const auto& pool = byCat.at(mid);
        for (int k = 0; k < 2; ++k)
            out.push_back(tags[size_t(pool[size_t(n + k * 3) % pool.size()])]);
        return out;
    };
    const auto catRef = [&](long long mid) {
        for (const auto& c : categories)
            if (c["mid"] == mid)
                return Json::array({{{"mid", mid}, {"name", c["name"]}}});
        return Json::array();
    };

    const auto addItem = [&](long long cid, long long mid, const std::string& type,
                             const std::string& title, long long author, long long ago,
                             Json itemTags, const std::string& body, bool hot,
                             const std::string& redirect) {
        const auto who = users.byUid(author);
        Json item = Json::object();
        item["cid"] = cid;
        item["title"] = title;
        item["type"] = type;
        item["category"] = catRef(mid);
        item["tags"] = std::move(itemTags);
        item["fields"] = Json::array(
            {{{"name", "banner"}, {"str_value", img("cover/" + std::to_string(cid) + ".jpg")}},
             {{"name", "hotSearch"}, {"str_value", hot ? "1" : "0"}},
             {{"name", "redirect"}, {"str_value", redirect}}});
        item["author"] = {{"uid", author},
                          {"screenName", who ? who->value("nickname", std::string()) : ""}};
        item["created"] = timeText(ago);
        item["view"] = pick(120, 160000);
        item["commentsNum"] = 0;
        item["like_num"] = pick(3, 4800);
        item["favorite_num"] = pick(1, 900);
        item["_mid"] = mid;
        item["_ago"] = ago;
        item["_body"] = body;
        contentAt[cid] = contents.size();
        contents.push_back(std::move(item));
    };

    long long n = 0;
    for (const Category& c : catalogue()) {
        for (size_t i = 0; i < c.titles.size(); ++i, ++n) {
            const long long cid = 10001 + n;
            const std::string id = std::to_string(cid);
            std::string body = "<h3>" + std::string(c.titles[i]) + "</h3><p>" +
                               std::string(c.paragraphs[i % 3]) + "</p>";
            body += "<p><img src=\"" + img("body/" + id + ".jpg") + "\"></p>";
            body += "<p>" + std::string(c.paragraphs[(i + 1) % 3]) + "</p>";
            if (i % 3 == 0)
                body += "<p><img src=\"" + img("body/" + id + "_2.jpg") + "\"></p>";
            if (i % 4 == 1)
                body += "<video pic=\"" + img("body/" + id + "_v.jpg") + "\" src=\"" + files +
                        (i % 8 == 1 ? "/video/hls/index.m3u8" : "/video/demo.mp4") + "\"></video>";
            if (i % 5 == 2) {
                const Json t = tagsFor(c.mid, int(i))[0];
                body += "<p><span class=\"tag\" router='{\"url_str\":\"homelabelpage??id=" +
                        std::to_string(t["mid"].get<long long>()) +
                        "&title=" + t["name"].get<std::string>() +
                        "\",\"redirect_type\":1,\"report_id\":0,\"report_type\":0}'>#" +
                        t["name"].get<std::string>() + "</span></p>";
            }
            body += "<p>" + std::string(c.paragraphs[(i + 2) % 3]) +
                    " 更多内容见<a href=\"https://www.orvane.net\">官网</a>。</p>";
            const std::string redirect = (c.mid == 4 && i == 5) || (c.mid == 3 && i == 10)
                                             ? "https://www.orvane.net/topics/" + id
                                             : "";
            addItem(cid, c.mid, "post", c.titles[i], c.author,
                    long(n) * 14 * 3600 + pick(600, 9000), tagsFor(c.mid, int(i)), body, i % 6 == 0,
                    redirect);
        }
    }

    // Three video series.
    struct Series {
        const char* title;
        const char* subtitle;
        const char* desc;
        int coins;
        int episodes;
    };
    const Series series[] = {
        {"短剧《归途》", "归途：一个人的返乡路",
         "离家十年的程序员在春节前决定开车回乡，一路上的相遇改变了他。", 60, 12},
        {"短剧《城南旧事》", "城南旧事·新编", "老城区一条胡同里的三代人，在拆迁前的最后一个夏天。",
         90, 10},
        {"短剧《深夜食堂·上海篇》", "深夜食堂·上海篇",
         "凌晨十二点开门的小店，每一道菜背后都有一个故事。", 45, 8},
    };
    for (int s = 0; s < 3; ++s) {
        const long long cid = 20001 + s;
        const long long sid = 301 + s;
        addItem(cid, 2, "skits", series[s].title, 1007, long(s) * 2 * kDay + 4000,
                Json::array({tags[2], tags[1]}), "", s == 0, "");
        Json list = Json::array();
        for (int e = 0; e < series[s].episodes; ++e) {
            const bool free = e < 2;
            const bool pre = e == series[s].episodes - 1;
            list.push_back({{"id", sid * 100 + e + 1},
                            {"title", "第" + std::to_string(e + 1) + "集"},
                            {"thumb", img("episode/" + std::to_string(sid) + "_" +
                                          std::to_string(e % 4) + ".jpg")},
                            {"play_url", ""},
                            {"is_pay", free ? 1 : 0},
                            {"is_pre", pre ? 1 : 0},
                            {"coins", free ? 0 : 8 + (e % 3) * 2},
                            {"_hls", e % 2 == 1}});
        }
        skits[cid] = {{"id", sid},
                      {"title", series[s].subtitle},
                      {"desc", series[s].desc},
                      {"update_text", "每周五更新两集，已更新至第" +
                                          std::to_string(series[s].episodes - 1) + "集"},
                      {"is_open", 1},
                      {"is_pay", 0},
                      {"coins", series[s].coins},
                      {"fee_text", "全集解锁 " + std::to_string(series[s].coins) + " 金币"},
                      {"list", list}};
    }

    // Two event timelines over existing articles.
    const struct {
        const char* title;
        const char* desc;
        long long mid;
        std::vector<long long> cids;
    } timelines[] = {
        {"2025 冬季城市生活全记录",
         "从入冬到新年，我们记录了城市里的这些变化：早餐、晨跑、旅行和家。",
         1,
         {10031, 10029, 10025, 10047, 10039, 10027}},
        {"冬季数码新品发布季",
         "一个月里十几场发布会，我们挑出了最值得关注的六款产品。",
         3,
         {10013, 10015, 10017, 10021, 10019, 10023}},
    };
    for (int t = 0; t < 2; ++t) {
        const long long cid = 30001 + t;
        addItem(cid, timelines[t].mid == 1 ? 4 : 3, "big_went", timelines[t].title, 1010,
                long(t) * kDay + 7200, Json::array({tags[19]}), "", true, "");
        Json cids = Json::array();
        for (long long c : timelines[t].cids)
            cids.push_back(c);
        events[cid] = {{"title", timelines[t].title}, {"desc", timelines[t].desc}, {"cids", cids}};
    }

    homeBanner.push_back(
        advert(401, "短剧《归途》上线", img("banner/guitu.jpg"), "homeseriespage??id=20001", 1));
    homeBanner.push_back(
        advert(402, "冬季城市生活", img("banner/winter.jpg"), "homeplotpage??id=30001", 1));
    homeBanner.push_back(
        advert(403, "会员限时八折", img("banner/vip.jpg"), "minevipcenterpage", 1));
    homeBanner.push_back(advert(404, "官网活动", img("banner/site.jpg"),
                                "web??url=https%3A%2F%2Fwww.orvane.net%2Fnews", 1));
    homeBanner.push_back(
        advert(405, "加入官方频道", img("banner/group.jpg"), "https://t.me/orvane_official", 0));

    for (const char* w : {"纪录片", "短剧", "旅行攻略", "手冲咖啡", "NAS", "夜景", "哈尔滨",
                          "机械键盘", "收纳", "猫"})
        searchWords.push_back(w);

    adverts["qun_ad"] =
        advert(501, "加入官方群", img("ads/qun.jpg"), "https://t.me/orvane_official", 0);
    adverts["qun_ad"]["type"] = 1;
    adverts["redbag_ad"] = advert(502, "订阅更新邮件", img("ads/mail.jpg"), "", 0);
    adverts["redbag_ad"]["type"] = 3;
    adverts["notice"] = {{"id", 601},
                         {"url", ""},
                         {"img_url", img("ads/notice.jpg")},
                         {"title", "短剧限免"},
                         {"content", "本周短剧前两集免费看"},
                         {"router", "homeseriespage"},
                         {"visible_type", 1},
                         {"type", "router"},
                         {"height", 420},
                         {"width", 320},
                         {"url_str", "homeseriespage??id=20001"},
                         {"report_id", 601},
                         {"report_type", 1}};
}

void DemoContent::buildCommunity() {
    std::mt19937 rng(1216);
    const auto pick = [&](int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; };
    for (size_t i = 0; i < std::size(kTopicCates); ++i)
        topicCates.push_back({{"id", long(i) + 1}, {"name", kTopicCates[i]}});

    const long long authors[] = {1002, 1004, 1005, 1006, 1007, 1008, 1009, 1001, 1003, 1010};
    long long n = 0;
    for (const TopicRow& t : topicRows()) {
        topics.push_back({{"id", t.id},
                          {"name", t.name},
                          {"intro", t.intro},
                          {"thumb", img("topic/" + std::to_string(t.id) + ".jpg")},
                          {"post_num", 0},
                          {"view_num", pick(2000, 380000)},
                          {"cate_id", t.cate}});
        for (size_t i = 0; i < t.titles.size(); ++i, ++n) {
            const long long id = 60001 + n;
            const long long author = authors[(n * 3 + n / 10) % std::size(authors)];
            const auto who = users.byUid(author);
            const bool paid = who && who->value("post_club_id", 0) > 0 && n % 3 == 0;
            Json medias = Json::array();
            const int pictures = int(n % 6);
            std::string body = "<p>" + std::string(t.titles[i]) + "。" +
                               std::string(kComments[n % std::size(kComments)]) + "</p>";
            for (int m = 0; m < pictures && m < 5; ++m) {
                const std::string url = img("post/" + std::to_string((n + m) % 24) + ".jpg");
                medias.push_back({{"media_url", url},
                                  {"cover", url},
                                  {"thumb_width", 800},
                                  {"thumb_height", 600},
                                  {"type", 1}});
                body += "<p><img src=\"" + url + "\"></p>";
            }
            if (n % 9 == 4 || paid) {
                medias.push_back({{"media_url", files + "/video/demo.mp4"},
                                  {"cover", img("post/video_" + std::to_string(n % 4) + ".jpg")},
                                  {"thumb_width", 1600},
                                  {"thumb_height", 900},
                                  {"type", 2}});
                body += "<video pic=\"" + img("post/video_" + std::to_string(n % 4) + ".jpg") +
                        "\" src=\"" + files + "/video/demo.mp4\"></video>";
            }
            body += "<p>欢迎在评论区交流。</p>";
            Json p = Json::object();
            p["id"] = id;
            p["title"] = t.titles[i];
            p["content_word"] =
                std::string(t.titles[i]) + "，" + kComments[(n + 3) % std::size(kComments)] + "。";
            p["medias"] = medias;
            p["created_at"] = DemoContent::timeText(long(n) * 5 * 3600 + pick(60, 3000));
            p["is_best"] = n % 7 == 0 ? 1 : 0;
            p["comment_num"] = 0;
            p["view_num"] = pick(30, 90000);
            p["like_num"] = pick(0, 3000);
            p["topic"] = {{"id", t.id}, {"name", t.name}};
            p["is_subscribe"] = paid ? 1 : 0;
            p["status"] = 1;
            p["refuse_reason"] = "";
            p["is_finished"] = 1;
            p["_author"] = author;
            p["_cate"] = t.cate;
            p["_body"] = body;
            p["_hot"] = p["view_num"].get<long long>() + p["like_num"].get<long long>() * 10;
            posts.push_back(std::move(p));
            topics.back()["post_num"] = topics.back()["post_num"].get<long long>() + 1;
        }
    }
    // The demo users' own posts in every review state.
    const struct {
        long long author;
        const char* title;
        int status;
        int finished;
        const char* reason;
        int paid;
    } own[] = {
        {1002, "新片拍摄计划征集意见", 0, 0, "", 0},
        {1002, "会员专享：拍摄花絮第一期", 1, 0, "", 1},
        {1002, "这条帖子含有外部链接", 2, 1, "内容含有站外引流链接，请修改后重新提交", 0},
        {1001, "第一次发帖，请多关照", 0, 0, "", 0},
        {1001, "旅行照片合集（重复提交）", 2, 1, "与已发布内容重复", 0},
    };
    for (const auto& o : own) {
        const TopicRow& t = topicRows()[size_t(n % topicRows().size())];
        Json p = Json::object();
        p["id"] = 60001 + n++;
        p["title"] = o.title;
        p["content_word"] = std::string(o.title) + "，欢迎大家留言。";
        p["medias"] = Json::array();
        p["created_at"] = DemoContent::timeText(long(n) * 3600);
        p["is_best"] = 0;
        p["comment_num"] = 0;
        p["view_num"] = 0;
        p["like_num"] = 0;
        p["topic"] = {{"id", t.id}, {"name", t.name}};
        p["is_subscribe"] = o.paid;
        p["status"] = o.status;
        p["refuse_reason"] = o.reason;
        p["is_finished"] = o.finished;
        p["_author"] = o.author;
        p["_cate"] = t.cate;
        p["_body"] = "<p>" + std::string(o.title) + "</p>";
        p["_hot"] = 0;
        posts.push_back(std::move(p));
    }
    communityBanner.push_back(advert(411, "本周热门话题", img("banner/topic.jpg"),
                                     "communitytopicdetailpage??id=101", 1));
    communityBanner.push_back(
        advert(412, "发帖规则", img("banner/rule.jpg"), "communityrulepage", 1));
    communityBanner.push_back(advert(413, "创作者招募", img("banner/creator.jpg"),
                                     "web??url=https%3A%2F%2Fwww.orvane.net%2Fcreator", 1));
}

void DemoContent::buildComments() {
    std::mt19937 rng(77);
    const auto pick = [&](int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; };
    const long long people[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};
    const auto person = [&](long long k) { return people[size_t(k) % std::size(people)]; };

    long long coid = 700000;
    for (auto& item : contents) {
        const long long cid = item["cid"].get<long long>();
        const int count = int(cid % 7 == 0 ? 22 : 3 + cid % 9);
        for (int i = 0; i < count; ++i) {
            const long long uid = person(cid + i * 3);
            Json c = Json::object();
            c["coid"] = ++coid;
            c["cid"] = cid;
            c["text"] = kComments[size_t(cid + i) % std::size(kComments)];
            c["created"] = timeText(long(count - i) * 3700 + 300);
            c["is_top"] = i == 0 && cid % 3 == 0 ? 1 : 0;
            c["like_num"] = pick(0, 300);
            c["_uid"] = uid;
            c["_replies"] = Json::array();
            const int replies = i % 4 == 0 ? int(cid % 6) : (i % 3 == 1 ? 1 : 0);
            for (int r = 0; r < replies; ++r) {
                Json s = Json::object();
                s["coid"] = ++coid;
                s["cid"] = cid;
                s["text"] = kReplies[size_t(r + i) % std::size(kReplies)];
                s["created"] = timeText(long(count - i) * 3700 + 200 - r * 10);
                s["is_top"] = 0;
                s["like_num"] = pick(0, 40);
                s["_uid"] = person(cid + r + 5);
                s["_to"] = r % 2 == 1 ? person(cid + r + 4) : 0;
                c["_replies"].push_back(std::move(s));
            }
            contentComments.push_back(std::move(c));
        }
        item["commentsNum"] = count;
    }
    long long id = 800000;
    for (auto& p : posts) {
        if (p["status"] != 1)
            continue;
        const long long pid = p["id"].get<long long>();
        const int count = int(pid % 5 == 0 ? 20 : pid % 8);
        for (int i = 0; i < count; ++i) {
            Json c = Json::object();
            c["id"] = ++id;
            c["post_id"] = pid;
            c["comment"] = kComments[size_t(pid + i * 2) % std::size(kComments)];
            c["created_at"] = timeText(long(count - i) * 2900 + 120);
            c["is_top"] = i == 0 && pid % 4 == 0 ? 1 : 0;
            c["like_num"] = pick(0, 200);
            c["medias"] = Json::array();
            if (i == 1 && pid % 3 == 0)
                c["medias"].push_back(
                    {{"media_url", img("post/" + std::to_string(pid % 24) + ".jpg")},
                     {"cover", ""},
                     {"thumb_width", 800},
                     {"thumb_height", 600},
                     {"type", 1}});
            if (i == 2 && pid % 10 == 0)
                c["medias"].push_back({{"media_url", img("ads/comment.jpg")},
                                       {"cover", ""},
                                       {"thumb_width", 600},
                                       {"thumb_height", 200},
                                       {"type", 3},
                                       {"ads_url", "minevipcenterpage"},
                                       {"redirect_type", 1}});
            c["_uid"] = person(pid + i * 5);
            c["_replies"] = Json::array();
            const int replies = i % 3 == 0 ? int(pid % 6) : 0;
            for (int r = 0; r < replies; ++r) {
                Json s = Json::object();
                s["id"] = ++id;
                s["post_id"] = pid;
                s["comment"] = kReplies[size_t(r + i + 3) % std::size(kReplies)];
                s["created_at"] = timeText(long(count - i) * 2900 + 100 - r * 10);
                s["is_top"] = 0;
                s["like_num"] = pick(0, 30);
                s["medias"] = Json::array();
                s["_uid"] = person(pid + r + 2);
                s["_to"] = r % 2 == 1 ? person(pid + r + 1) : 0;
                c["_replies"].push_back(std::move(s));
            }
            postComments.push_back(std::move(c));
        }
        p["comment_num"] = count;
    }
    nextCommentId = std::max(coid, id) + 1;
}

void DemoContent::buildShop() {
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
    for (int i = 0; i < 4; ++i)
        rights.push_back({{"name", rightRows[i][0]},
                          {"desc", rightRows[i][1]},
                          {"img_url", img("rights/" + std::to_string(i + 1) + ".png")}});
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
    for (const auto& g : golds)
        coinProducts.push_back({{"id", g.id},
                                {"pname", std::to_string(g.coins) + "金币"},
                                {"promo_price_yuan", g.promo},
                                {"price_yuan", g.price},
                                {"give_tip", g.give ? "送" + std::to_string(g.give) + "金币" : ""},
                                {"coins", g.coins},
                                {"give_coins", g.give},
                                {"pay", coinPay}});

    const char* appCats[] = {"推荐", "工具", "影音", "阅读", "游戏"};
    for (int i = 0; i < 5; ++i)
        appCategories.push_back({{"id", i + 1}, {"name", appCats[i]}});
    long long appId = 0;
    for (int cat = 1; cat <= 5; ++cat) {
        const int count = cat == 1 ? 18 : 8 + cat;
        for (int i = 0; i < count; ++i, ++appId) {
            const char* name = kAppNames[size_t(appId) % std::size(kAppNames)];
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
    appBanner.push_back(
        advert(421, "精选应用", img("banner/apps.jpg"), "https://apps.orvane.net/top", 0));
    appBanner.push_back(advert(422, "新人福利", img("banner/welfare.jpg"), "minesharepage", 1));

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

    // Records of the seeded users.
    const auto order = [&](long long uid, const std::string& type, const std::string& descp,
                           const std::string& amount, long long ago, const std::string& state) {
        orders[uid].push_back({{"id", newId()},
                               {"order_no", "OV" + std::to_string(nextId) + "88"},
                               {"descp", descp},
                               {"amount", amount},
                               {"created_at", timeText(ago)},
                               {"status_text", state},
                               {"_type", type}});
    };
    order(1001, "1", "年度会员", "268.00", 40 * kDay, "已完成");
    order(1001, "1", "月度会员", "30.00", 400 * kDay, "已完成");
    order(1001, "2", "500金币", "50.00", 10 * kDay, "已完成");
    order(1001, "2", "100金币", "10.00", 3 * kDay, "已取消");
    order(1002, "2", "3000金币", "300.00", 20 * kDay, "已完成");
    order(1003, "2", "100金币", "10.00", kDay, "待支付");

    addSpending(1001, 2, 60, "短剧解锁", "《归途》全集");
    addSpending(1001, 1, 550, "金币充值", "500金币 + 赠送50");
    addSpending(1001, 2, 30, "会员圈", "加入陈默的会员圈（月度）");
    addSpending(1002, 1, 3600, "金币充值", "3000金币 + 赠送600");
    addSpending(1003, 1, 15, "新人奖励", "注册赠送金币");

    clubMembers.insert({1001, 1002});
    follows.insert({1001, 1002});
    follows.insert({1001, 1004});
    follows.insert({1001, 1008});
    follows.insert({1003, 1001});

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
    for (int i = 0; i < 14; ++i)
        incomeRow(1002, "royalties", 1, "陈默", 120 + i * 15, "文章稿费", 4,
                  catalogue().back().titles[size_t(i % 12)], long(i) * 2 * kDay + 3000);
    incomeRow(1002, "royalties", 2, "陈默", 1000, "稿费提现", 1, "提现", 9 * kDay);
    incomeRow(1002, "royalties", 1, "陈默", 1000, "提现退回", 6, "提现退回", 7 * kDay);

    bankcards[1002].push_back({{"id", newId()},
                               {"bank", "招商银行"},
                               {"card_type", "储蓄卡"},
                               {"name", "陈默"},
                               {"card", "6225880123456789"},
                               {"is_default", 1}});
    bankcards[1002].push_back({{"id", newId()},
                               {"bank", "USDT"},
                               {"card_type", "TRC20"},
                               {"name", "TRC20"},
                               {"card", "TXz8Wm1pQ5nB7vK3eR9tY2uI4oP6aS8dF1"},
                               {"is_default", 0}});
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
    for (const auto& c : contribs)
        contributions[1002].push_back(
            {{"title", c.title},
             {"created_at", timeText(c.cid ? 20 * kDay : 2 * kDay)},
             {"income", c.status == 2 ? "120.00" : "0.00"},
             {"denied_reason", c.reason},
             {"cid", c.cid},
             {"cover", img("contrib/" + std::to_string(c.status) + ".jpg")},
             {"_status", c.status}});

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

    // Replies addressed to the seeded users' comments, newest first.
    for (long long uid : {1001LL, 1002LL}) {
        for (int i = 0; i < 6; ++i) {
            const Json& item = contents[size_t(i * 7 + uid % 3)];
            const Json& p = posts[size_t(i * 9 + uid % 4)];
            repliesToMe[uid].push_back(
                {{"thumb", img("avatar/" + std::to_string(1003 + i) + ".jpg")},
                 {"author", users.byUid(1003 + i)->value("nickname", std::string())},
                 {"parent", i % 2},
                 {"reply_author", users.byUid(uid)->value("nickname", std::string())},
                 {"text", kReplies[size_t(i) % std::size(kReplies)]},
                 {"contents", {{"title", item["title"]}, {"created", item["created"]}}},
                 {"cid", item["cid"]},
                 {"created", timeText(long(i) * 5000)},
                 {"_kind", 0}});
            repliesToMe[uid].push_back(
                {{"thumb", img("avatar/" + std::to_string(1004 + i) + ".jpg")},
                 {"author", users.byUid(1004 + i % 6)->value("nickname", std::string())},
                 {"parent", 1},
                 {"reply_author", users.byUid(uid)->value("nickname", std::string())},
                 {"text", kComments[size_t(i + 4) % std::size(kComments)]},
                 {"contents", {{"title", p["title"]}, {"created", p["created_at"]}}},
                 {"cid", p["id"]},
                 {"created", timeText(long(i) * 5200)},
                 {"_kind", 1}});
        }
    }
}

void DemoContent::addSpending(long long uid, int type, long long coins, const std::string& source,
                              const std::string& desc) {
    auto& list = spending[uid];
    list.insert(list.begin(), Json{{"id", newId()},
                                   {"source_str", source},
                                   {"type", type},
                                   {"coin", coins},
                                   {"desc", desc},
                                   {"created_at", timeText(0)}});
}

Json DemoContent::everything() const {
    Json all = Json::array({categories, homeBanner, communityBanner, appBanner, adverts,
                            bloggerInfo, vipProducts, coinProducts, contactGroups});
    for (const auto* list : {&contents, &posts, &topics, &apps})
        for (const auto& v : *list)
            all.push_back(v);
    for (const auto& [cid, s] : skits)
        all.push_back(s);
    for (const auto* map : {&contributions, &chats, &repliesToMe})
        for (const auto& [uid, rows] : *map)
            for (const auto& r : rows)
                all.push_back(r);
    for (const auto& u : users.all())
        all.push_back(u);
    all.push_back(users.guest());
    return all;
}

const Json* DemoContent::content(long long cid) const {
    const auto it = contentAt.find(cid);
    return it == contentAt.end() ? nullptr : &contents[it->second];
}

Json* DemoContent::contentMut(long long cid) {
    const auto it = contentAt.find(cid);
    return it == contentAt.end() ? nullptr : &contents[it->second];
}

Json* DemoContent::post(long long id) {
    for (auto& p : posts)
        if (p["id"] == id)
            return &p;
    return nullptr;
}

Json* DemoContent::topic(long long id) {
    for (auto& t : topics)
        if (t["id"] == id)
            return &t;
    return nullptr;
}

Json* DemoContent::episode(long long id, long long* cid) {
    for (auto& [c, s] : skits)
        for (auto& e : s["list"])
            if (e["id"] == id) {
                if (cid)
                    *cid = c;
                return &e;
            }
    return nullptr;
}

Json* DemoContent::contentComment(long long coid, Json** parent) {
    for (auto& c : contentComments) {
        if (c["coid"] == coid)
            return &c;
        for (auto& r : c["_replies"])
            if (r["coid"] == coid) {
                if (parent)
                    *parent = &c;
                return &r;
            }
    }
    return nullptr;
}

Json* DemoContent::postComment(long long id, Json** parent) {
    for (auto& c : postComments) {
        if (c["id"] == id)
            return &c;
        for (auto& r : c["_replies"])
            if (r["id"] == id) {
                if (parent)
                    *parent = &c;
                return &r;
            }
    }
    return nullptr;
}

Json DemoContent::contentCard(const Json& item) const {
    return withoutInternal(item);
}

Json DemoContent::contentDetail(const Json& item, long long uid) const {
    Json cur = withoutInternal(item);
    const long long cid = item["cid"].get<long long>();
    cur["content"] = item.value("_body", std::string());
    cur["is_like"] = contentLikes.count({uid, cid}) ? 1 : 0;
    cur["is_favorite"] = contentFavorites.count({uid, cid}) ? 1 : 0;
    return cur;
}

Json DemoContent::member(long long uid) const {
    const auto u = users.byUid(uid);
    Json m = Json::object();
    m["uid"] = uid;
    m["aff"] = u ? u->value("aff", 0LL) : 0;
    m["nickname"] = u ? u->value("nickname", std::string()) : "";
    m["thumb"] = u ? u->value("thumb", std::string()) : "";
    m["thumb_bg"] = u ? u->value("thumb_bg", std::string()) : "";
    m["auth_status"] = u ? u->value("auth_status", 0) : 0;
    m["vip_bg"] = u ? u->value("vip_bg", std::string()) : "";
    m["is_official"] = uid == 1010 ? 1 : 0;
    return m;
}

Json DemoContent::publicUser(long long uid, long long viewer) const {
    static const char* keys[] = {"uid",
                                 "nickname",
                                 "thumb",
                                 "thumb_bg",
                                 "vip_bg",
                                 "vip_level",
                                 "vip_str",
                                 "gender",
                                 "aff",
                                 "auth_status",
                                 "tags",
                                 "post_club_id",
                                 "post_club_month",
                                 "post_club_quarter",
                                 "post_club_year",
                                 "post_club_number_num",
                                 "post_num",
                                 "post_count",
                                 "follow_count",
                                 "fans_count",
                                 "followed_count",
                                 "fabulous_count",
                                 "work_score",
                                 "created_at"};
    const auto u = users.byUid(uid);
    Json out = Json::object();
    if (!u)
        return out;
    for (const char* k : keys)
        if (u->contains(k))
            out[k] = (*u)[k];
    out["is_follow"] = follows.count({viewer, uid}) ? 1 : 0;
    out["is_fans"] = clubMembers.count({viewer, uid}) ? 1 : 0;
    out["is_score"] = scores.count({viewer, uid}) ? 1 : 0;
    return out;
}

Json DemoContent::postView(const Json& p, long long uid, bool withBody) const {
    Json out = withoutInternal(p);
    const long long author = p["_author"].get<long long>();
    const long long id = p["id"].get<long long>();
    const Json user = publicUser(author, uid);
    const bool fan = clubMembers.count({uid, author}) > 0 || uid == author;
    out["user"] = user;
    out["is_fans"] = clubMembers.count({uid, author}) ? 1 : 0;
    out["clubs"] = {{"post_club_month", user.value("post_club_month", 0)},
                    {"post_club_quarter", user.value("post_club_quarter", 0)},
                    {"post_club_year", user.value("post_club_year", 0)}};
    out["is_like"] = postLikes.count({uid, id}) ? 1 : 0;
    out["is_favorite"] = postFavorites.count({uid, id}) ? 1 : 0;
    const bool locked = p["is_subscribe"] == 1 && !fan;
    if (locked)
        for (auto& m : out["medias"])
            if (m["type"] == 2)
                m["media_url"] = "";
    if (withBody) {
        std::string body = p.value("_body", std::string());
        if (locked) {
            // Members-only videos lose their address; the page offers the club instead.
            for (size_t at = body.find("<video"); at != std::string::npos;
                 at = body.find("<video", at + 6)) {
                const size_t close = body.find('>', at);
                const size_t src = body.find(" src=\"", at);
                if (close == std::string::npos)
                    break;
                const size_t end = src == std::string::npos ? src : body.find('"', src + 6);
                if (src < close && end < close)
                    body.erase(src + 6, end - (src + 6));
            }
            body = "<p>以下内容为会员圈专享，加入会员圈后可查看全部图片和视频。</p>" + body;
            if (body.find("<video") == std::string::npos)
                body += "<video pic=\"" + img("post/video_0.jpg") + "\" src=\"\"></video>";
        }
        out["content"] = body;
    }
    return out;
}

Json DemoContent::contentCommentView(const Json& c, long long uid, bool withReplies) const {
    Json out = withoutInternal(c);
    const long long author = c["_uid"].get<long long>();
    const Json m = member(author);
    const Json* item = content(c["cid"].get<long long>());
    out["author"] = m["nickname"];
    out["member"] = m;
    out["is_landlord"] = item && (*item)["author"]["uid"].get<long long>() == author ? 1 : 0;
    out["reply"] = nullptr;
    out["is_like"] = contentCommentLikes.count({uid, c["coid"].get<long long>()}) ? 1 : 0;
    if (c.contains("_to")) {
        const long long to = c["_to"].get<long long>();
        out["reply_member"] =
            to ? Json{{"nickname", member(to)["nickname"]}, {"aff", member(to)["aff"]}} : Json();
    }
    if (withReplies) {
        Json items = Json::array();
        for (const auto& r : c["_replies"])
            if (items.size() < 4)
                items.push_back(contentCommentView(r, uid, false));
        out["items"] = items;
        out["reply_ct"] = c["_replies"].size();
    } else {
        out["items"] = Json::array();
        out["reply_ct"] = 0;
    }
    return out;
}

Json DemoContent::postCommentView(const Json& c, long long uid, bool withReplies) const {
    Json out = withoutInternal(c);
    const long long author = c["_uid"].get<long long>();
    long long postAuthor = 0;
    for (const auto& p : posts)
        if (p["id"] == c["post_id"])
            postAuthor = p["_author"].get<long long>();
    out["member"] = member(author);
    out["is_landlord"] = postAuthor == author ? 1 : 0;
    out["reply"] = nullptr;
    out["is_like"] = postCommentLikes.count({uid, c["id"].get<long long>()}) ? 1 : 0;
    if (c.contains("_to")) {
        const long long to = c["_to"].get<long long>();
        out["reply_member"] =
            to ? Json{{"nickname", member(to)["nickname"]}, {"aff", member(to)["aff"]}} : Json();
    }
    if (withReplies) {
        Json items = Json::array();
        for (const auto& r : c["_replies"])
            if (items.size() < 4)
                items.push_back(postCommentView(r, uid, false));
        out["comments"] = items;
        out["reply_ct"] = c["_replies"].size();
    } else {
        out["comments"] = Json::array();
        out["reply_ct"] = 0;
    }
    return out;
}
