#pragma once

#include <string>

/// The editors' markdown as the site renders it to HTML: headings, paragraphs, bold, italic,
/// strike-through, inline and fenced code, block quotes, bulleted, numbered and nested lists with
/// check boxes, separators, tables, links, pictures and the site's video markup. The input is
/// escaped first, so typed text never becomes markup; links, pictures and videos take http(s)
/// addresses only, or a stored path ("/...") of the upload servers, which `filesUrl` leads.
namespace MarkdownHtml {

std::string render(const std::string& markdown, const std::string& filesUrl);
/// `text` with "&", "<", ">" and '"' written as entities.
std::string escape(const std::string& text);

} // namespace MarkdownHtml
