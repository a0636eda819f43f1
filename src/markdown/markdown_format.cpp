/*
 * Turns a toolbar command and a selection into a new body text by cutting the selection out and
 * putting markup in its place. The offsets are first ordered, clamped and moved off surrogate
 * pairs, then one switch builds the markup, and the result reports its length so that the caller
 * can place the caret. Nothing is kept between calls.
 */
#include "markdown/markdown_format.h"

#include <QStringList>

#include <algorithm>

namespace {

// Every line of s behind its own prefix; the lines keep their single line breaks.
QString eachLine(const QString& s, MarkdownType type) {
    // An empty selection still splits into one empty line, so a list command at a bare caret
    // inserts a single marker. "a" and "b" on two lines become "1. a" and "2. b".
    const QStringList lines = s.split(QLatin1Char('\n'));
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        switch (type) {
        case MarkdownType::listnum:
            out += QString::number(i + 1) + QLatin1String(". ");
            break;
        case MarkdownType::list:
            out += QLatin1String("- ");
            break;
        default:
            out += QLatin1String("> ");
            break;
        }
        out += lines.at(i);
    }
    return out;
}

// True when `offset` lies between the two halves of one character. The bounds are checked first
// because both neighbours are read.
bool insidePair(const QString& text, int offset) {
    return offset > 0 && offset < text.size() && text.at(offset - 1).isHighSurrogate() &&
           text.at(offset).isLowSurrogate();
}

} // namespace

ResultMarkdown MarkdownFormat::convertToMarkdown(MarkdownType type, const QString& text, int from,
                                                 int to, const QString& alt,
                                                 const std::optional<QString>& link) {
    const int length = static_cast<int>(text.size());
    // With a length of 5, from 9 and to 2 give the range 2 to 5.
    int start = std::clamp(std::min(from, to), 0, length);
    int end = std::clamp(std::max(from, to), 0, length);
    // A caret inside a pair moves before it; a selection grows to hold the whole character.
    const bool caret = start == end;
    // For a text of "a", an emoji and "b", the emoji takes units 1 and 2. A caret at 2 moves to 1,
    // while a selection from 0 to 2 grows to 3.
    if (insidePair(text, start))
        --start;
    if (caret)
        end = start;
    else if (insidePair(text, end))
        ++end;

    const QString s = text.mid(start, end - start);
    // An empty link counts as none here, so the address falls back to `alt`. The video case reads
    // `link` directly and has no such fallback.
    const QString target = link && !link->isEmpty() ? *link : alt;
    const QString fence = QStringLiteral("```");
    QString m;
    // Stays 0 for markup with no closing part; otherwise it is the length of that closing part.
    // Bold at a bare caret inserts four asterisks, and stepping back 2 lands in the middle.
    int caretBack = 0;
    switch (type) {
    case MarkdownType::bold:
        m = QLatin1String("**") + s + QLatin1String("**");
        caretBack = 2;
        break;
    case MarkdownType::italic:
        m = QLatin1Char('*') + s + QLatin1Char('*');
        caretBack = 1;
        break;
    case MarkdownType::strikethrough:
        m = QLatin1String("~~") + s + QLatin1String("~~");
        caretBack = 2;
        break;
    // The selected text is not reused: `alt` takes its place, so a caller that wants to keep the
    // words must pass them in. Image and video replace the selection in the same way.
    case MarkdownType::link:
        m = QLatin1Char('[') + alt + QLatin1String("](") + target + QLatin1Char(')');
        break;
    case MarkdownType::title1:
    case MarkdownType::title2:
    case MarkdownType::title3:
    case MarkdownType::title4:
    case MarkdownType::title5:
    case MarkdownType::title6: {
        // Relies on the six title values being consecutive in the enum: title3 is two after
        // title1, which gives level 3 and "### ".
        const int level = static_cast<int>(type) - static_cast<int>(MarkdownType::title1) + 1;
        m = QString(level, QLatin1Char('#')) + QLatin1Char(' ') + s;
        break;
    }
    case MarkdownType::listnum:
    case MarkdownType::list:
    case MarkdownType::blockquote:
        m = eachLine(s, type);
        break;
    case MarkdownType::code:
        m = fence + s + fence;
        caretBack = 3;
        break;
    case MarkdownType::separator:
        m = QLatin1String("\n----------\n") + s;
        break;
    case MarkdownType::image:
        m = QLatin1String("![") + alt + QLatin1String("](") + target + QLatin1String(")\n");
        break;
    case MarkdownType::video:
        m = QLatin1String("[dplayer url=\"") + link.value_or(QString()) +
            QLatin1String("\" pic=\"") + alt + QLatin1String("\" /]\n");
        break;
    }

    ResultMarkdown result;
    result.data = text.left(start) + m + text.mid(end);
    result.insertedLength = static_cast<int>(m.size());
    result.caretBack = caretBack;
    return result;
}
