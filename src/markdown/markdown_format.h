#pragma once

#include <QString>

#include <optional>

/// The commands of the markdown toolbar, in the order of its buttons.
enum class MarkdownType {
    bold,
    italic,
    strikethrough,
    link,
    title1,
    title2,
    title3,
    title4,
    title5,
    title6,
    listnum,
    list,
    code,
    blockquote,
    separator,
    image,
    video,
};

/// The number of toolbar commands.
inline constexpr int kMarkdownTypeCount = static_cast<int>(MarkdownType::video) + 1;

/// The outcome of one command: the whole new text, the length of the inserted markup and how far
/// the caret steps back into that markup when the selection was empty. Lengths are UTF-16 code
/// units, the unit of QTextCursor positions.
struct ResultMarkdown {
    QString data;
    int insertedLength = 0;
    int caretBack = 0;
};

/// Applies one toolbar command to a body text; keeps no state.
class MarkdownFormat {
public:
    /// Replaces the selection from..to (either order, UTF-16 offsets) with the command's markup.
    /// `alt` and `link` are read by link, image and video only: a link or image points at `link`,
    /// or at `alt` when no link is given; a video plays `link` with the cover picture `alt`.
    /// Offsets outside the text are clamped into it, and an offset inside a surrogate pair is
    /// moved off it so that no character is split.
    static ResultMarkdown convertToMarkdown(MarkdownType type, const QString& text, int from,
                                            int to, const QString& alt = {},
                                            const std::optional<QString>& link = std::nullopt);

    MarkdownFormat() = delete;
};
