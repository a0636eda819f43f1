/*
 * Draws one withdrawal account as a card of fixed height: a background, three lines of text and a
 * selection marker, all in paintEvent(). The account, the selected flag and the position are set
 * in the constructor and have no setters, so a change of selection or order means building a new
 * card. The line methods read their text from the account's JSON at each call, and paintEvent()
 * shortens it to stay left of the marker.
 */
#include "mine/mine_bank_card_widget.h"

#include "mine/my_clipper.h"
#include "overlays/local_png.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"

#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;
using DesktopExtension::wi;

MineBankCardWidget::MineBankCardWidget(const Json& account, bool selected, int position,
                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_account(account), m_selected(selected), m_position(position),
      m_onTap(std::move(onTap)) {
    setFixedHeight(wi(110));
}

QString MineBankCardWidget::backgroundOf(int position) {
    static const char* const names[] = {"ov_bcr_bg", "ov_bcb_bg", "ov_bco_bg"};
    // In C++ the remainder of a negative number is not positive, so 3 is added and the remainder
    // taken again to stay inside the array: position 4 gives 1, position -1 gives -1 + 3 = 2.
    return QString::fromLatin1(names[((position % 3) + 3) % 3]);
}

QString MineBankCardWidget::bankLine() const {
    return Utils::jsonText(m_account, "bank");
}

QString MineBankCardWidget::holderLine() const {
    return Utils::jsonText(m_account, "card_type") + QStringLiteral("|") +
           Utils::jsonText(m_account, "name");
}

QString MineBankCardWidget::numberLine() const {
    return Utils::subStringFour(Utils::jsonText(m_account, "card"));
}

void MineBankCardWidget::tap() {
    // Calling an empty std::function throws. The accounts page passes none, because the swipe row
    // around the card takes the tap there.
    if (m_onTap)
        m_onTap();
}

void MineBankCardWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath card;
    card.addRoundedRect(box, w(10), w(10));
    // The rounded clip is for the background only; restore() lifts it before the text and the
    // marker are drawn.
    p.save();
    p.setClipPath(card);
    const QImage background = LocalPNG::image(backgroundOf(m_position));
    if (background.isNull())
        p.fillPath(card, QColor::fromRgba(StyleTheme::red246Color));
    else
        p.drawImage(LocalPNG::fitRect(background.size(), box, BoxFit::Cover), background);
    p.restore();

    const TextStyle& white = StyleTheme::font_white_255_14;
    p.setFont(white.font());
    p.setPen(white.color);
    const QFontMetricsF metrics(white.font());
    const double inset = w(13);
    const double markerWidth = w(41);
    // With w(13) = 13 and w(41) = 41, a card 324 wide leaves 324 - 26 - 41 = 257 for text. The
    // lower bound keeps a very narrow card from giving a negative width.
    const double textWidth = std::max(0.0, box.width() - 2 * inset - markerWidth);
    const auto line = [&](const QString& text, double top) {
        p.drawText(QRectF(inset, top, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                   metrics.elidedText(text, Qt::ElideRight, textWidth));
    };
    line(bankLine(), inset);
    line(holderLine(), inset + metrics.height() + w(4));
    line(numberLine(), box.height() - inset - metrics.height());

    // The marker: a tab at the right edge, top corners rounded, cut to the half-lens.
    const QSizeF tab(markerWidth, w(57));
    const QPointF origin(box.width() - tab.width(), (box.height() - tab.height()) / 2);
    p.save();
    p.translate(origin);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), tab), w(5), w(5));
    QPainterPath square;
    square.addRect(QRectF(0, tab.height() / 2, tab.width(), tab.height() / 2));
    // addRoundedRect() rounds all four corners; uniting it with the square lower half fills the
    // bottom two again, so only the top ones stay round.
    const QPainterPath shape = MyClipper::getClip(tab).intersected(rounded.united(square));
    p.fillPath(shape,
               QColor::fromRgba(m_selected ? StyleTheme::whiteColor : StyleTheme::veil153Color));
    const double d = w(20);
    const QRectF circle(w(9), (tab.height() - d) / 2, d, d);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(StyleTheme::red246Color));
        p.drawEllipse(circle);
        QPen check(Qt::white, std::max(1.0, w(1.6)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(check);
        p.setBrush(Qt::NoBrush);
        const QPointF c = circle.center();
        // The tick is laid out around the circle's centre, with y growing downwards. For s = 5 it
        // runs from (-5, 0) down to (-1.7, 3.5) and up to (5, -3).
        const double s = w(10) / 2;
        QPainterPath mark;
        mark.moveTo(c.x() - s, c.y());
        mark.lineTo(c.x() - s / 3, c.y() + s * 0.7);
        mark.lineTo(c.x() + s, c.y() - s * 0.6);
        p.drawPath(mark);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(StyleTheme::shade51Color));
        p.drawEllipse(circle);
    }
    p.restore();
}
