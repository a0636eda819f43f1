#pragma once

#include <QByteArray>

namespace HtmlBodyBounds {

/// The most formatting elements ("b", "a", "font" ...) open at once; past them
/// their tags are taken out.
constexpr int kMaxFormatting = 12;

/// The text with every tag past the bounds taken out, its content kept where it
/// stands: start tags that would open an element deeper than
/// `HtmlBodyBuilder::kMaxDepth`, or past the `HtmlBodyBuilder::kMaxElements`th,
/// more formatting elements than `kMaxFormatting` open at once, and their end
/// tags; comments and hidden raw elements (scripts, styles) go whole. A cheap
/// pass of its own, so that the parser, whose work grows with the square of the
/// depth, never sees a deeper tree. Its depth follows the tags as written, with
/// the closing rules that keep ordinary bodies shallow ("<p>" closes an open
/// "<p>", an end tag closes what is open inside its element), so it is never
/// below the tree's; text and pictures within the bounds are untouched.
QByteArray boundTags(const QByteArray& html);

} // namespace HtmlBodyBounds
