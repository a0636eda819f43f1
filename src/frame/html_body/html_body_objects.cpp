/*
 * Works out how much room a picture, video poster or chip takes in a body, and paints it into the
 * rectangle the layout then gives. The constructor reads fonts, colours and scaled lengths once
 * and copies the plain numbers into the geometry, which does the sizing. Sizing and drawing depend
 * on the same line heights and gaps, so a change to one needs the same change in the other.
 */
#include "html_body/html_body_objects.h"

#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using DesktopExtension::w;

HtmlBodyObjects::HtmlBodyObjects(HtmlBodyStyle style) : m_style(std::move(style)) {
    const TextStyle& chip = StyleTheme::font_blue_30_14.get();
    m_chipFont = chip.font();
    m_chipColor = chip.color;
    m_chipRadius = w(3);
    m_playSide = w(40);
    const TextStyle& locked = StyleTheme::font_red_246_12.get();
    // The values follow the field order of Line. The measured height serves both the reserved room
    // and the drawn text.
    m_locked = {locked.font(), locked.color, Utils::txt(QStringLiteral("qsrtcjgn")),
                QFontMetricsF(locked.font()).height(), w(10)};
    if (!m_style.videoNoteKey.isEmpty()) {
        const TextStyle& note = StyleTheme::font_red_246_14.get();
        m_note = {note.font(), note.color, Utils::txt(m_style.videoNoteKey),
                  QFontMetricsF(note.font()).height(), w(4)};
    }
    m_geometry.videoWidth = m_style.videoWidth;
    m_geometry.chipGap = m_style.chipGap;
    m_geometry.chipPadding = w(8);
    m_geometry.chipHeight = std::round(w(30));
    // These sums need the two lines filled in above. They equal the distance by which drawing
    // moves the poster down.
    m_geometry.lockedLine = m_locked.height + m_locked.gap;
    m_geometry.noteLine = m_style.videoNoteKey.isEmpty() ? 0 : m_note.height + m_note.gap;
}

QSizeF HtmlBodyObjects::size(const HtmlBodyObject& o, const QImage& image, double available) const {
    // Only a chip's text is measured; the other kinds do not use this number.
    const double text = o.kind == HtmlBodyObject::Kind::Chip
                            ? QFontMetricsF(m_chipFont).horizontalAdvance(o.text)
                            : 0;
    return m_geometry.size(o, image, available, text);
}

QSizeF HtmlBodyObjects::Geometry::size(const HtmlBodyObject& o, const QImage& image,
                                       double available, double chipText) const {
    // A document without a width passes a negative number; at least 1 keeps the results from going
    // negative.
    available = std::max(1.0, available);
    switch (o.kind) {
    case HtmlBodyObject::Kind::Image: {
        if (image.isNull())
            return {available, std::round(available / 2)};
        // Device pixels become logical ones: 1200 x 900 at a ratio of 2 counts as 600 x 450.
        const QSizeF natural = QSizeF(image.size()) / image.devicePixelRatio();
        if (natural.width() <= available)
            return natural;
        // Only shrinks, never enlarges: 600 x 450 in a width of 300 becomes 300 x 225. The width
        // divided by is above `available`, so it cannot be zero.
        return {available, std::round(natural.height() * available / natural.width())};
    }
    case HtmlBodyObject::Kind::Video: {
        // With a video width of 640 and 500 available, the poster is 500 wide and round(281.25) =
        // 281 high, plus the line.
        const double width = videoWidth > 0 ? std::min(videoWidth, available) : available;
        const double line = o.locked ? lockedLine : noteLine;
        return {width, std::round(width * 9 / 16) + line};
    }
    case HtmlBodyObject::Kind::Chip:
        // The gap is part of the size, so neighbours keep their distance. Text 41.3 wide with
        // padding 8 and gap 10 gives ceil(57.3) + 10 = 68.
        return {std::min(available, std::ceil(chipText + 2 * chipPadding) + chipGap),
                chipHeight + chipGap};
    }
    return {};
}

void HtmlBodyObjects::draw(QPainter* painter, const QRectF& rect, const HtmlBodyObject& o,
                           const QImage& image) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (o.kind) {
    case HtmlBodyObject::Kind::Image:
        if (image.isNull())
            painter->fillRect(rect, QColor::fromRgba(StyleTheme::gray245Color));
        else
            painter->drawImage(LocalPNG::fitRect(image.size(), rect, BoxFit::Contain), image);
        break;
    case HtmlBodyObject::Kind::Video: {
        QRectF poster = rect;
        // The members-only line wins over the note, the same choice as in the sizing; otherwise
        // the poster would get the wrong height.
        const Line* line = o.locked                          ? &m_locked
                           : !m_style.videoNoteKey.isEmpty() ? &m_note
                                                             : nullptr;
        if (line) {
            painter->setFont(line->font);
            painter->setPen(line->color);
            painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), line->height),
                              Qt::AlignLeft | Qt::AlignVCenter, line->text);
            poster.setTop(rect.top() + line->height + line->gap);
        }
        // A cover fit can reach past the poster, so the picture is clipped. The inner save ends
        // that clip before the shade and play mark are drawn.
        painter->save();
        painter->setClipRect(poster);
        if (image.isNull())
            painter->fillRect(poster, QColor::fromRgba(StyleTheme::gray245Color));
        else
            painter->drawImage(LocalPNG::fitRect(image.size(), poster, BoxFit::Cover), image);
        painter->restore();
        painter->fillRect(poster, QColor::fromRgba(StyleTheme::shade31Color));
        const QString play = QStringLiteral("ov_play_n");
        const QRectF mark(poster.center().x() - m_playSide / 2,
                          poster.center().y() - m_playSide / 2, m_playSide, m_playSide);
        LocalPNG::draw(*painter,
                       LocalPNG::fitRect(LocalPNG::sourceSize(play), mark, BoxFit::Contain), play);
        break;
    }
    case HtmlBodyObject::Kind::Chip: {
        // Takes off the gap that the size included, leaving it blank right of and below the chip.
        const QRectF box(rect.left(), rect.top(), rect.width() - m_style.chipGap,
                         rect.height() - m_style.chipGap);
        QPainterPath path;
        path.addRoundedRect(box, m_chipRadius, m_chipRadius);
        painter->fillPath(path, QColor::fromRgba(StyleTheme::gray244Color));
        painter->setFont(m_chipFont);
        painter->setPen(m_chipColor);
        painter->drawText(box.adjusted(m_geometry.chipPadding, 0, -m_geometry.chipPadding, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, o.text);
        break;
    }
    }
    painter->restore();
}
