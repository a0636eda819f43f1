#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QPointF;

/// Breaks plain text into at most `maxLines` lines of `width`, the last cut with an ellipsis
/// when the text goes on. The first line may start further in (a badge in front of it).
class CardText {
public:
    struct Lines {
        QStringList lines;
        double lineHeight = 0;
        bool elided = false;
        double height() const { return lines.size() * lineHeight; }
    };

    /// `maxLines` 0 means no limit.
    static Lines layout(const QString& text, const QFont& font, double width, int maxLines,
                        double firstIndent = 0);
    /// Draws `lines` as plain text from `topLeft`, the first line moved in by `firstIndent`.
    static void draw(QPainter& painter, const Lines& lines, const QPointF& topLeft,
                     double firstIndent = 0);
};
