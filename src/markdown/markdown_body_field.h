#pragma once

#include "theme/text_style.h"

#include <QPlainTextEdit>

class QTextDocument;

/// The body field of the editors: the host's text, in the host's text style on white, with a
/// grey hint while it is empty. Its height stays between `kMinLines` and `kMaxLines` lines.
class MarkdownBodyField : public QPlainTextEdit {
    Q_OBJECT
public:
    /// Shows `document` (when given: the host keeps it) holding `initialText`.
    MarkdownBodyField(QTextDocument* document, const QString& initialText, const QString& hint,
                      const TextStyle& style, QWidget* parent = nullptr);

    /// Lines the field shows at least and at most.
    static constexpr int kMinLines = 20;
    static constexpr int kMaxLines = 60;

    /// The height that shows `lines` lines whole.
    int heightFor(int lines) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int lineHeight() const;
};
