#pragma once

class StandinServer;

/// Fixed reading content beside the demo content, for the detail pages and their tests:
/// the article 19001 whose body holds every construct of the body view (line-break variants, a
/// link around bold text, routed chips and an advert picture with entity-escaped routers,
/// pictures with "&amp;" and without a scheme, videos with and without poster or address, a
/// heading, a list, preformatted text), its counts at the edges (120 comments, a stale like of
/// 0 marked liked) and 40 paged comments with text cursors and replies; the article 19002 whose
/// detail is refused (status 0 with data) and 19003 whose detail has no data; the article 19004,
/// an ordinary long read (300 sections of a heading, a paragraph with bold, italic and a link,
/// and a two-item list: about 100 KB of HTML) without comments. Every other id goes to the demo
/// content's own handlers.
class ReadingRoutes {
public:
    static constexpr long long kArticle = 19001;
    static constexpr long long kRefused = 19002;
    static constexpr long long kNoData = 19003;
    static constexpr long long kLongArticle = 19004;
    /// The sections of the long article.
    static constexpr int kLongSections = 300;
    /// Comments of the article, and the head comment with 20 replies.
    static constexpr int kComments = 40;
    static constexpr long long kFirstCoid = 190100;

    static void install(StandinServer& server);
};
