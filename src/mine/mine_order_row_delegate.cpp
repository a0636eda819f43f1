/*
 * Paints an order record as a rounded card of three text lines and handles the tap on its copy
 * control. The height, the painting and the hit test are worked out separately from the same
 * constants and fonts, so a change to one of them has to be carried into the others. copyRect()
 * links the last two: paintCard() draws the control where editorEvent() looks for the tap.
 */
#include "mine/mine_order_row_delegate.h"

#include "cards/card_fields.h"
#include "lists/json_list_model.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

using DesktopExtension::w;

namespace {

// Lengths before scaling; each use passes them through w().
constexpr double kOrderSide = 14;
constexpr double kOrderTopBottom = 18.5;
constexpr double kOrderGap = 16;
constexpr double kCopyIcon = 15;

QString field(const Json& item, const char* key) {
    return CardFields::asText(CardFields::at(item, key));
}

double lineOf(const TextStyle& style) {
    return QFontMetricsF(style.font()).height();
}

// Text too wide for its box ends in an ellipsis instead of running into its neighbour. The width
// is clamped because a narrow row can make the computed box negative.
void drawText(QPainter* p, const TextStyle& style, const QRectF& box, int flags,
              const QString& text) {
    p->setFont(style.font());
    p->setPen(style.color);
    const QString shown =
        QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
    p->drawText(box, flags | Qt::TextSingleLine, shown);
}

} // namespace

MineOrderRowDelegate::MineOrderRowDelegate(QListView* view) : CardDelegate(view) {}

QString MineOrderRowDelegate::orderLabel(const Json& item) {
    return Utils::txt("ddbh") + QStringLiteral("：") + field(item, "id");
}

// The record and the width play no part, since each text stays on a single line. With w()
// returning its argument and line heights of 15, 20 and 15, the sum is 37 + 15 + 10 + 1 + 14 + 20
// + 12 + 15 + 16 = 140. Rounding up keeps a fraction of a pixel from being cut off.
int MineOrderRowDelegate::cardHeight(const Json&, int) const {
    const double h12 = lineOf(StyleTheme::font_blue_30_12);
    const double h16 = lineOf(StyleTheme::font_black_31_16);
    const double h12g = lineOf(StyleTheme::font_gray_102_12);
    return int(std::ceil(w(kOrderTopBottom) * 2 + h12 + w(10) + 1 + w(14) + h16 + w(12) + h12g +
                         w(kOrderGap)));
}

// Measured from the right edge: icon, gap, then text. With w() returning its argument, a row from
// 0 to 299 and a text 48 wide give a width of 69 and a span from 216 to 285. toAlignedRect()
// rounds outwards, so the tap area covers the whole fractional box.
QRect MineOrderRowDelegate::copyRect(const QRect& rect, const Json&) const {
    const TextStyle& blue = StyleTheme::font_blue_30_12;
    const double textWidth = QFontMetricsF(blue.font()).horizontalAdvance(Utils::txt("fzdh"));
    const double width = w(kCopyIcon) + w(6) + textWidth;
    const double h = std::max(lineOf(blue), w(kCopyIcon));
    const double right = rect.right() - w(kOrderSide);
    return QRectF(right - width, rect.top() + w(kOrderTopBottom), width, h).toAlignedRect();
}

void MineOrderRowDelegate::paintCard(QPainter* p, const QRect& rect, const Json& item,
                                     const QModelIndex&) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The card leaves the gap free at the bottom of the row; this is what separates it from the
    // next card.
    const QRectF box(rect.left(), rect.top(), rect.width(), rect.height() - w(kOrderGap));
    p->setPen(Qt::NoPen);
    p->setBrush(QColor::fromRgba(StyleTheme::gray244Color));
    p->drawRoundedRect(box, w(10), w(10));

    const double left = box.left() + w(kOrderSide);
    const double inner = box.width() - 2 * w(kOrderSide);
    double y = box.top() + w(kOrderTopBottom);
    const TextStyle& blue = StyleTheme::font_blue_30_12;
    const double h12 = lineOf(blue);
    const QRect copy = copyRect(rect, item);
    drawText(p, blue, QRectF(left, y, copy.left() - left - w(6), h12),
             Qt::AlignLeft | Qt::AlignVCenter, orderLabel(item));
    const QImage icon = LocalPNG::image(QStringLiteral("ov_copy_blue"));
    const QRectF iconBox(copy.left(), y + (h12 - w(kCopyIcon)) / 2, w(kCopyIcon), w(kCopyIcon));
    if (!icon.isNull())
        p->drawImage(iconBox, icon);
    // The width still includes the gap after the icon, which leaves a few spare pixels so that
    // rounding does not elide the text.
    drawText(p, blue, QRectF(iconBox.right() + w(6), y, copy.right() - iconBox.right(), h12),
             Qt::AlignLeft | Qt::AlignVCenter, Utils::txt("fzdh"));
    y += h12 + w(10);
    p->fillRect(QRectF(left, y, inner, 1), QColor::fromRgba(StyleTheme::line153Color));
    y += 1 + w(14);

    const TextStyle& black = StyleTheme::font_black_31_16;
    const double h16 = lineOf(black);
    // The amount gets its measured width plus 1 against rounding, but at most half the line. With
    // 272 inside, an amount of 60 takes 61 and leaves the description 201 after a gap of 10; an
    // amount of 200 is held to 136 and elided.
    const QString amount = field(item, "amount");
    const double amountWidth =
        std::min(inner / 2, QFontMetricsF(black.font()).horizontalAdvance(amount) + 1);
    drawText(p, black, QRectF(left, y, inner - amountWidth - w(10), h16),
             Qt::AlignLeft | Qt::AlignVCenter, field(item, "descp"));
    drawText(p, black, QRectF(left + inner - amountWidth, y, amountWidth, h16),
             Qt::AlignRight | Qt::AlignVCenter, amount);
    y += h16 + w(12);

    const TextStyle& gray = StyleTheme::font_gray_102_12;
    const double hg = lineOf(gray);
    const QString state = field(item, "status_text");
    const double stateWidth =
        std::min(inner / 2, QFontMetricsF(gray.font()).horizontalAdvance(state) + 1);
    drawText(p, gray, QRectF(left, y, inner - stateWidth - w(10), hg),
             Qt::AlignLeft | Qt::AlignVCenter, field(item, "created_at"));
    drawText(p, gray, QRectF(left + inner - stateWidth, y, stateWidth, hg),
             Qt::AlignRight | Qt::AlignVCenter, state);
    p->restore();
}

bool MineOrderRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    // Acting on the release alone makes one click copy once.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (mouse->button() != Qt::LeftButton || !item)
        return false;
    if (!copyRect(option.rect, *item).contains(mouse->position().toPoint()))
        return false;
    // The whole label is copied, even where the painted one was shortened.
    QGuiApplication::clipboard()->setText(orderLabel(*item));
    Utils::showText(Utils::txt("fzcgl"));
    return true;
}
