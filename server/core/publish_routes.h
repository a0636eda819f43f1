#pragma once

class StandinServer;

/// What the two editors need beside the demo content: the upload information of the pre-signed
/// video upload in its variants, a fifth topic category whose 32 topics fill several pages of the
/// topic picker (one of them without "view_num"), posts published in those topics, and a preview
/// whose HTML holds every rule of the editors' preview (break tags, links, pictures with and
/// without a class, videos with and without a poster, plain spans, chips with and without a
/// label) when the body holds the line `kPreviewRulesLine`. The rest goes to the demo content.
class PublishRoutes {
public:
    /// How "/api/home/r2upload_info" answers (a refusal is its fault switch).
    enum class R2Info {
        Full,        ///< a pre-signed address, its object name and the public address
        NoUploadUrl, ///< no pre-signed address: the client falls back to the video upload server
        NoPublicUrl, ///< a pre-signed address but no public address
    };

    static constexpr long long kCate = 5;
    static constexpr long long kFirstTopic = 501;
    static constexpr int kTopics = 32;
    /// The topic of the fifth category that has no "view_num".
    static constexpr long long kTopicWithoutViews = 532;
    static constexpr const char* kPreviewRulesLine = "[preview rules]";

    static void install(StandinServer& server);
    /// Sets the variant of the upload information of `server` (Full at start).
    static void setR2Info(StandinServer& server, R2Info info);
};
