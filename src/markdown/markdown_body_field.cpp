/*
 * Sets up a plain text field, optionally over a document supplied by the host, and derives its
 * height limits from a line count. The constructor sets font and document margin first, because
 * heightFor measures with both.
 */
#include "markdown/markdown_body_field.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include <cmath>

using DesktopExtension::w;
using DesktopExtension::wi;

MarkdownBodyField::MarkdownBodyField(QTextDocument* document, const QString& initialText,
                                     const QString& hint, const TextStyle& style, QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("markdownField"));
    if (document) {
        // A plain text field draws only a document laid out as plain text.
        if (!document->documentLayout() ||
            !qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()))
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        setDocument(document);
    }
    setFrameShape(QFrame::NoFrame);
    Utils::thinScrollBars(this);
    setLayoutDirection(Qt::LeftToRight);
    setPlaceholderText(hint);
    setFont(style.font());
    QPalette colours = palette();
    colours.setColor(QPalette::Text, style.color);
    colours.setColor(QPalette::PlaceholderText, QColor::fromRgba(StyleTheme::gray153Color));
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    // The parameter `document` hides the method and may be null, so the field's current document
    // is fetched through `this`.
    this->document()->setDocumentMargin(w(10));
    setMaximumHeight(heightFor(kMaxLines));
    // This replaces whatever a host's document held and resets its undo history.
    setPlainText(initialText);
}

int MarkdownBodyField::lineHeight() const {
    // Rounded up so that a fractional spacing cannot cut the last line: 16.2 counts as 17.
    return int(std::ceil(QFontMetricsF(font()).lineSpacing()));
}

int MarkdownBodyField::heightFor(int lines) const {
    const QMargins m = contentsMargins();
    // With a line height of 17 and a document margin of 10, 20 lines give 340 + 20 = 360, plus the
    // widget's own margins.
    return lines * lineHeight() + int(2 * document()->documentMargin()) + m.top() + m.bottom();
}

QSize MarkdownBodyField::sizeHint() const {
    return {wi(400), heightFor(kMinLines)};
}

QSize MarkdownBodyField::minimumSizeHint() const {
    return {wi(100), heightFor(kMinLines)};
}
