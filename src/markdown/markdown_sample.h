#pragma once

#include <QString>

class QTextDocument;

/// The markdown sample both editors put into their body on request: every construct the site
/// renders, from headings to the video markup.
namespace MarkdownSample {

/// The sample's 65 lines; its picture lies under `imageBase` (the configuration's image base).
QString text(const QString& imageBase);

/// Puts the sample in place of the whole body: at once when the body is empty, else after the
/// writer has confirmed, so that nothing written is lost without a word.
void putInto(QTextDocument* controller);

} // namespace MarkdownSample
