#pragma once

#include "html_body/html_body_builder.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

class QImage;
class QPainter;
class QRectF;

/// How a body's objects are sized and drawn: a picture at its own size within the width (half as
/// high as wide until it has come), a video poster at 16:9 under its line, a chip around its
/// text. Made on the interface thread, where the theme's text styles are read.
class HtmlBodyObjects {
public:
    /// The sizes without the fonts: plain numbers.
    struct Geometry {
        double videoWidth = 0;
        double chipGap = 0;
        double chipPadding = 0;
        double chipHeight = 0;
        // The line above a members-only poster, and above every poster when there is a note.
        double lockedLine = 0;
        double noteLine = 0;

        /// The size of `object` showing `image` (null: not come yet) in a body `available`
        /// wide; a chip's text is `chipText` wide.
        QSizeF size(const HtmlBodyObject& object, const QImage& image, double available,
                    double chipText) const;
    };

    explicit HtmlBodyObjects(HtmlBodyStyle style);

    const HtmlBodyStyle& style() const { return m_style; }
    /// The size of `object` showing `image`; on the interface thread.
    QSizeF size(const HtmlBodyObject& object, const QImage& image, double available) const;
    /// Draws `object` in `rect`; on the interface thread.
    void draw(QPainter* painter, const QRectF& rect, const HtmlBodyObject& object,
              const QImage& image) const;

private:
    struct Line {
        QFont font;
        QColor color;
        QString text;
        double height = 0;
        double gap = 0; // between the line and the poster under it
    };

    HtmlBodyStyle m_style;
    Geometry m_geometry;
    QFont m_chipFont;
    QColor m_chipColor;
    double m_chipRadius;
    double m_playSide;
    Line m_locked;
    Line m_note;
};
