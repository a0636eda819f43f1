/*
 * Fills the tables from which the router and the shell open their screens. wireProgram() hooks up
 * the service calls and the token dialog, then hands over one factory per tab index and one per
 * route name. No page is built while it runs: a factory creates a new page when it is called, and
 * a route's factory gets its arguments as strings. The factories capture nothing, so they depend
 * on no object that could go away before they are called.
 */
#include "program_wiring.h"

#include "api/api_hooks.h"
#include "community/community_class_select_page.h"
#include "community/community_page.h"
#include "community/community_post_page.h"
#include "community/community_rule_page.h"
#include "community/community_topic_detail_page.h"
#include "home/home_content_detail_page.h"
#include "home/home_editor_page.h"
#include "home/home_label_page.h"
#include "home/home_page.h"
#include "home/home_player_page.h"
#include "home/home_plot_page.h"
#include "home/home_preview_view_page.h"
#include "home/home_search_page.h"
#include "home/home_series_page.h"
#include "home/home_topic_detail_page.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_bankcard_list_page.h"
#include "mine/mine_blogger_page.h"
#include "mine/mine_cash_record_page.h"
#include "mine/mine_collect_page.h"
#include "mine/mine_community_page.h"
#include "mine/mine_consumption_page.h"
#include "mine/mine_contribution_income_page.h"
#include "mine/mine_contribution_page.h"
#include "mine/mine_earn_list_page.h"
#include "mine/mine_follow_page.h"
#include "mine/mine_gold_center_page.h"
#include "mine/mine_groups_page.h"
#include "mine/mine_login_page.h"
#include "mine/mine_norquestion_page.h"
#include "mine/mine_other_user_center.h"
#include "mine/mine_page.h"
#include "mine/mine_replied_comments_page.h"
#include "mine/mine_service_page.h"
#include "mine/mine_set_page.h"
#include "mine/mine_share_page.h"
#include "mine/mine_subscribe_page.h"
#include "mine/mine_subscript_set_page.h"
#include "mine/mine_update_page.h"
#include "mine/mine_vip_center_page.h"
#include "mine/mine_vrecord_page.h"
#include "net/network_http.h"
#include "overlays/dialogs.h"
#include "past/past_page.h"
#include "routing/go_split_routers.h"
#include "shell/index_page.h"
#include "web/normal_web.h"
#include "welfare/welfare_page.h"

#include <QLoggingCategory>

namespace {

// Hands one route to the router. The name is looked up as text, so callers have to use exactly
// this spelling, and a false answer stops a debug build at the assertion.
void add(const char* name, GoSplitRouters::PageFactory factory) {
    // The call stands outside the assertion because Q_ASSERT does not evaluate its condition when
    // QT_NO_DEBUG is defined; inside it, a release build would register no route.
    const bool known = GoSplitRouters::registerPage(QString::fromLatin1(name), std::move(factory));
    Q_ASSERT(known);
    Q_UNUSED(known);
}

} // namespace

// Route names whose screens have not been built yet stay unregistered and open the empty page.
void wireProgram() {
    wireApiHooks();
    // Passes the function itself without calling it, so no dialog opens during wiring.
    NetworkHttp::setTokenInvalidDialog(Utils::showTokenInvalidDialog);

    // The desktop builds each tab page as the tab that is not the current one of a phone.
    IndexPage::registerTabPage(0, [] { return new HomePage(); });
    // The first argument is the tab's index, counted from 0, so the five tabs take 0 to 4.
    IndexPage::registerTabPage(1, [] { return new CommunityPage(); });
    IndexPage::registerTabPage(2, [] { return new WelfarePage(false); });
    IndexPage::registerTabPage(3, [] { return new PastPage(false); });
    IndexPage::registerTabPage(4, [] { return new MinePage(false); });

    // args.at(0) needs a list with at least one string: at() has no default, and a short list
    // trips Qt's assertion in a debug build and is undefined behaviour otherwise. The same holds
    // for each factory below that reads args.
    add("web", [](const QStringList& args) -> QWidget* { return new NormalWeb(args.at(0)); });
    // Needs two strings, in the order of the constructor's parameters; a list with one string
    // fails at at(1).
    add("mineupdatepage", [](const QStringList& args) -> QWidget* {
        return new MineUpdatePage(args.at(0), args.at(1));
    });
    // The unnamed parameter marks a route without arguments: strings passed to it are ignored.
    add("minenorquestionpage",
        [](const QStringList&) -> QWidget* { return new MineNorquestionPage(); });
    add("mineloginpage", [](const QStringList&) -> QWidget* { return new MineLoginPage(); });
    add("minesetpage", [](const QStringList&) -> QWidget* { return new MineSetPage(); });
    add("minesharepage", [](const QStringList&) -> QWidget* { return new MineSharePage(); });
    add("minegroupspage", [](const QStringList&) -> QWidget* { return new MineGroupsPage(); });
    // This route name has an underscore, unlike the others, and callers have to write it the same
    // way.
    add("minerepliedcomments_page",
        [](const QStringList&) -> QWidget* { return new MineRepliedCommentsPage(); });
    add("mineservicepage", [](const QStringList&) -> QWidget* { return new MineServicePage(); });
    add("minecollectpage", [](const QStringList&) -> QWidget* { return new MineCollectPage(); });
    add("minefollowpage", [](const QStringList&) -> QWidget* { return new MineFollowPage(); });
    add("minesubscribepage",
        [](const QStringList&) -> QWidget* { return new MineSubscribePage(); });
    add("minecontributionpage",
        [](const QStringList&) -> QWidget* { return new MineContributionPage(); });
    add("minecontributionincomepage",
        [](const QStringList&) -> QWidget* { return new MineContributionIncomePage(); });
    add("minecashrecordpage",
        [](const QStringList&) -> QWidget* { return new MineCashRecordPage(); });
    // The route name has a "t" that the class name lacks. Nothing links the two spellings, so go
    // by the string when opening the page.
    add("mineagentocashpage",
        [](const QStringList& args) -> QWidget* { return new MineAgenToCashPage(args.at(0)); });
    add("homecontentdetailpage",
        [](const QStringList& args) -> QWidget* { return new HomeContentDetailPage(args.at(0)); });
    add("hometopicdetailpage",
        [](const QStringList& args) -> QWidget* { return new HomeTopicDetailPage(args.at(0)); });
    add("homeseriespage",
        [](const QStringList& args) -> QWidget* { return new HomeSeriesPage(args.at(0)); });
    add("homeplotpage",
        [](const QStringList& args) -> QWidget* { return new HomePlotPage(args.at(0)); });
    // One of three routes that read two arguments, with mineupdatepage and homelabelpage; the
    // other factories read one or none.
    add("homeplayerpage", [](const QStringList& args) -> QWidget* {
        return new HomePlayerPage(args.at(0), args.at(1));
    });
    add("homepreviewviewpage",
        [](const QStringList& args) -> QWidget* { return new HomePreviewViewPage(args.at(0)); });
    add("homeeditorpage", [](const QStringList&) -> QWidget* { return new HomeEditorPage(); });
    add("homelabelpage", [](const QStringList& args) -> QWidget* {
        return new HomeLabelPage(args.at(0), args.at(1));
    });
    add("homesearchpage", [](const QStringList&) -> QWidget* { return new HomeSearchPage(); });
    add("communityrulepage",
        [](const QStringList&) -> QWidget* { return new CommunityRulePage(); });
    add("mineotherusercenter",
        [](const QStringList& args) -> QWidget* { return new MineOtherUserCenter(args.at(0)); });
    add("communitytopicdetailpage", [](const QStringList& args) -> QWidget* {
        return new CommunityTopicDetailPage(args.at(0));
    });
    add("communitypostpage",
        [](const QStringList&) -> QWidget* { return new CommunityPostPage(); });
    // The string is the id of the topic to mark as chosen. It may be empty, which the page turns
    // into "0", but it must be in the list.
    add("communityclassselectpage", [](const QStringList& args) -> QWidget* {
        return new CommunityClassSelectPage(args.at(0));
    });
    add("minegoldcenterpage",
        [](const QStringList&) -> QWidget* { return new MineGoldCenterPage(); });
    add("minevipcenterpage",
        [](const QStringList&) -> QWidget* { return new MineVIPCenterPage(); });
    add("mineconsumptionpage",
        [](const QStringList&) -> QWidget* { return new MineConsumptionPage(); });
    add("minevrecordpage",
        [](const QStringList& args) -> QWidget* { return new MineVrecordPage(args.at(0)); });
    add("minecommunitypage",
        [](const QStringList&) -> QWidget* { return new MineCommunityPage(); });
    add("mineearnlistpage", [](const QStringList&) -> QWidget* { return new MineEarnListPage(); });
    add("minebankcardlistpage",
        [](const QStringList&) -> QWidget* { return new MineBankcardListPage(); });
    add("minesubscriptsetpage",
        [](const QStringList&) -> QWidget* { return new MineSubscriptSetPage(); });
    add("minebloggerpage", [](const QStringList&) -> QWidget* { return new MineBloggerPage(); });
}
