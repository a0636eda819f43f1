#pragma once

class StandinServer;

/// Community and welfare fixtures beside the demo content, for the community tab, the topic
/// page and the welfare tab and their tests:
/// - the feed of category `kRefusedCategory` answers with status 0 but with its posts;
/// - the feed of category `kEmptyCategory` has an empty page 1 that still carries the banner
///   and topics;
/// - topic `kTopicRefused` is refused (status 0 with a message), topic `kTopicNoData` answers
///   status 1 without data;
/// - the app lists hand out text cursors: the reply to page N carries "c" followed by N.
/// Every other request goes to the demo content's own handlers.
class CommunityFeedRoutes {
public:
    static constexpr long long kRefusedCategory = 9101;
    static constexpr long long kEmptyCategory = 9102;
    static constexpr long long kTopicRefused = 9201;
    static constexpr long long kTopicNoData = 9202;
    /// The message of the refusals.
    static constexpr const char* kRefusedMsg = "内容暂不可见";

    static void install(StandinServer& server);
};
