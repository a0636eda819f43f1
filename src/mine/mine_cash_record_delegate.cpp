/*
 * Paints one withdrawal record as three equal text columns above a thin divider. paintCard() reads
 * the texts straight from the record's JSON and takes the middle column's colour from
 * stateColor(). Nothing is kept between rows.
 */
#include "mine/mine_cash_record_delegate.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

MineCashRecordDelegate::MineCashRecordDelegate(QListView* view) : CardDelegate(view) {}

QColor MineCashRecordDelegate::stateColor(const Json& record) {
    return QColor::fromRgba(Utils::jsonText(record, "status_str") == QStringLiteral("成功")
                                ? StyleTheme::blue25Color
                                : StyleTheme::gray153Color);
}

// The height depends on neither the record nor the width, which is what lets uniformHeights()
// return true; change the two together.
int MineCashRecordDelegate::cardHeight(const Json&, int) const {
    return wi(50);
}

void MineCashRecordDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                       const QModelIndex&) const {
    painter->setRenderHint(QPainter::TextAntialiasing);
    const TextStyle& grey = StyleTheme::font_gray_153_14;
    painter->setFont(grey.font());
    const QFontMetricsF metrics(grey.font());
    const double left = rect.left() + w(13);
    // QRect::right() is one less than the true edge, hence the + 1. With a row 400 wide and a left
    // inset of 13, each column is (400 - 13) / 3 = 129 wide.
    const double column = (rect.right() + 1 - left) / 3.0;
    // A hairline of at least one pixel: a thinner one paints none.
    const int line = std::max(1, int(w(0.5)));
    const QRectF row(left, rect.top(), column, rect.height() - line);
    const auto cell = [&](int index, const QString& text, const QColor& color,
                          Qt::Alignment align) {
        // Shifts the first column's box: at a width of 129, index 2 moves it by 258.
        const QRectF box = row.translated(index * column, 0);
        painter->setPen(color);
        painter->drawText(box, align | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, box.width()));
    };
    cell(0, Utils::jsonText(item, "updated_at"), grey.color, Qt::AlignLeft);
    cell(1, Utils::jsonText(item, "status_str"), stateColor(item), Qt::AlignHCenter);
    cell(2, Utils::jsonText(item, "amount"), grey.color, Qt::AlignRight);
    // The divider takes the rows of pixels that the text boxes left free: in a rect of height 50
    // at top 0, a line of 1 lies at y = 49.
    painter->fillRect(QRect(rect.left(), rect.bottom() + 1 - line, rect.width(), line),
                      QColor::fromRgba(StyleTheme::gray235Color));
}
