#pragma once

#include "model/json.h"

#include <set>
#include <string>

class StandinServer;

/// The demo's pictures and videos on the file server. Every picture address of the content
/// (under "<files>/img/") gets a small real picture drawn at start, a coloured card with a label,
/// stored enciphered with the media key as the image hosts keep them; the demo videos (an MP4
/// and an HLS playlist with its segments) are served as they are.
class DemoMedia {
public:
    /// Adds to `out` the path (after the files address) of every picture address in `value`,
    /// also those inside texts such as HTML bodies.
    static void collect(const Json& value, const std::string& filesUrl, std::set<std::string>& out);
    /// Draws the picture for `path` ("/img/cover/10001.jpg"): its size follows its folder, its
    /// colour its name. PNG, or JPEG for ".jpg" paths when the JPEG writer is there. Drawn once
    /// per process and kept.
    static std::string picture(const std::string& path);
    /// The picture enciphered with the media key and IV.
    static std::string encipher(const std::string& bytes);
    /// Serves every picture of `paths` and the videos of `mediaDir`. False and `error` when a
    /// video file is missing.
    static bool install(StandinServer& server, const std::set<std::string>& paths,
                        const std::string& mediaDir, std::string* error);
};
