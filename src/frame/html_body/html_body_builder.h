#pragma once

#include "theme/style_theme.h"

#include <QFont>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTextFormat>

#include <atomic>
#include <memory>
#include <vector>

class QTextDocument;

/// How one kind of page shows an HTML body. The sizes are in device-independent pixels, scaled
/// from design units by whoever makes the style.
struct HtmlBodyStyle {
    /// The body text's font; its pixel size is the "rem" of the line height.
    QFont font;
    /// Lines stand at least this many body font sizes apart.
    double lineHeightRem = 1.8;
    QRgb textColor = StyleTheme::black31Color;
    QRgb linkColor = StyleTheme::blue25Color;
    /// A video without a poster is left out (articles) or shows an empty poster (posts).
    bool hideVideoWithoutPic = true;
    /// A video without an address is a members-only video (posts).
    bool lockVideoWithoutSrc = false;
    /// The width of a video poster (capped by the body's width).
    double videoWidth = 0;
    /// Room kept right of and below a chip.
    double chipGap = 0;
    /// The text key of a red line above every video poster; none when empty.
    QString videoNoteKey;
    /// A tap on a video opens the player.
    bool videoTaps = true;
    /// The label of a chip without text.
    QString emptyChipText;

    /// The article page's body: 15-unit text, 1.8 rem.
    static HtmlBodyStyle article();
    /// The community post's body: 15-unit text, 2.16 rem, members-only videos.
    static HtmlBodyStyle post();
    /// The editors' preview: 2.16 rem, videos only with a poster, under a "not playable" line
    /// and without a tap, "#" on a chip without text.
    static HtmlBodyStyle preview();
};

/// One element the body draws itself: a picture, a video poster or a chip.
struct HtmlBodyObject {
    enum class Kind { Image, Video, Chip };
    Kind kind = Kind::Image;
    /// The picture's address (images) or the video's address (videos).
    QString src;
    /// The video's poster.
    QString pic;
    /// The "class" attribute; an image with one is an advert, a span with one a chip.
    QString cls;
    /// The "router" attribute as written (entities decoded): the JSON text of an advert item.
    QString router;
    /// The chip's text.
    QString text;
    /// A video without its address, shown with the members-only line above its poster.
    bool locked = false;
    /// Where its character stands in the document.
    int position = -1;
};

/// A body made from HTML: one document whose object characters stand for `objects`.
struct HtmlBody {
    std::unique_ptr<QTextDocument> document;
    std::vector<HtmlBodyObject> objects;
};

namespace HtmlBodyBuilder {

/// The object type of the characters that stand for an `HtmlBodyObject`.
constexpr int kObjectType = QTextFormat::UserObject + 17;
/// The character property holding the object's index in `HtmlBody::objects`.
constexpr int kObjectIndex = QTextFormat::UserProperty + 17;

/// The deepest element a body keeps: the start tags of deeper ones are taken out before the
/// text is parsed, and their content stands in their ancestor's text.
constexpr int kMaxDepth = 128;
/// The most elements a body keeps: past them, tags are taken out the same way, their text kept.
constexpr int kMaxElements = 50000;

/// The text as it is parsed: every "<br>", then every "</br>", removed (exact, case-sensitive).
QString clean(const QString& html);
/// Parses `html` (after `clean`) and writes it into a new document in `style`: blocks for
/// paragraphs, headings, list items, quotes and preformatted text, inline styles for emphasis and
/// links (the anchor is the link's target), object characters for "img", "video" and "span"
/// elements with a class. Element depth and count are bounded (`kMaxDepth`, `kMaxElements`),
/// and nothing on the call stack grows with the input. Pure: no network, no widgets, so it may
/// run on any thread. Once `cancel` is set it stops soon, with the document short.
HtmlBody build(const QString& html, const HtmlBodyStyle& style,
               const std::atomic<bool>* cancel = nullptr);

/// The addresses of the body's pictures for the gallery, in document order: of every "<img"
/// tag whose src begins with "http:", "https:" or "//", the first http, https or ftp address in
/// the tag text (as written, entities not decoded), or "" when it holds none.
QStringList galleryList(const QString& html);
/// The gallery position of a tapped picture: the first entry equal to `src`, else the first.
int galleryIndex(const QStringList& resources, const QString& src);

} // namespace HtmlBodyBuilder
