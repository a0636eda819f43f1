#pragma once

#include "theme/text_style.h"

#include <QLabel>
#include <QString>

/// A word-wrapped label of plain text that shows at most a number of lines, the last cut with
/// an ellipsis when the text goes on. `text()` stays the whole text.
class LineCappedLabel : public QLabel {
    Q_OBJECT
public:
    LineCappedLabel(const QString& text, const TextStyle& style, int maxLines,
                    QWidget* parent = nullptr);

    int maxLines() const { return m_maxLines; }
    /// The lines shown at the label's width.
    int shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxLines;
};
