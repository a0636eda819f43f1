/*
 * Turns the fields of a loaded detail into widgets: the title bar's arguments with a share button,
 * the author line, and the rows of tag and category chips. Each function reads the JSON map it is
 * given and builds new widgets without keeping state, so a changed detail needs new calls. Nested
 * fields are looked up through at, which gives null for a missing key, and addChips skips a group
 * that is not a list. WrapRow places the chips itself, with no Qt layout.
 */
#include "home/detail/detail_header.h"

#include "home/detail/detail_rules.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_format.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::integer;
using DetailRules::text;

namespace {

// Gives a reference into the map, so the map must outlive its use and stay unchanged meanwhile.
// The shared null is static so that a reference to it stays valid after the return.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

// Rows of items that wrap to the width they are given.
class WrapRow : public QWidget {
public:
    explicit WrapRow(double gap) : m_gap(gap) {}
    // The row becomes the item's parent but does not place it: that waits for the next resize, so
    // items are added before the row goes into its layout.
    void add(QWidget* item) {
        item->setParent(this);
        m_items << item;
    }
    // With no layout inside, the row has to tell its parent layout itself that its height depends
    // on its width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(std::max(width(), 1))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measures and places with one loop, so the height reported and the final positions agree.
    // With width 100, gap 10 and three 40 by 20 items, the first two stand at x 0 and 50; the
    // third would end at 140, so it wraps to y 30 and the result is 50. No items give 0.
    int place(int width, bool move) const {
        int x = 0, y = 0, line = 0;
        for (QWidget* item : m_items) {
            const QSize s = item->sizeHint();
            // The x > 0 test keeps an item wider than the row on its current line instead of
            // leaving an empty line above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + int(m_gap);
                line = 0;
            }
            if (move)
                item->setGeometry(x, y, s.width(), s.height());
            x += s.width() + int(m_gap);
            line = std::max(line, s.height());
        }
        return y + line;
    }
    double m_gap;
    QList<QWidget*> m_items;
};

} // namespace

namespace DetailHeader {

AppTitleArgs titleArgs(const Json& cur, std::function<void()> onShare) {
    auto* share = new TapBox(std::move(onShare));
    share->setObjectName(QStringLiteral("navShare"));
    auto* h = new QHBoxLayout(share);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(wi(3));
    h->addWidget(new LocalPNG(QStringLiteral("ov_nav_share_info"), w(18), w(18)));
    h->addWidget(
        Utils::scaledLabel(Utils::txt(QStringLiteral("fenxag")), StyleTheme::font_black_31_14));
    return {.title = DetailRules::title(at(cur, "tags"), at(cur, "category")), .rightW = share};
}

// 5 March 2024 reads 2024年03月05日; a time that can't be read gives an empty string.
QString dateText(const QString& created) {
    const std::optional<QDateTime> time = Utils::readDateTime(created);
    return time ? time->toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

QWidget* authorLine(const Json& cur) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    const QString left = text(at(cur, "author"), "screenName") + QStringLiteral("・") +
                         dateText(text(cur, "created"));
    auto* author = Utils::plainLabel(left, StyleTheme::font_gray_153_12.now());
    author->setObjectName(QStringLiteral("authorLine"));
    // The stretch gives the author all the spare width, which pushes the view count to the right
    // edge.
    line->addWidget(author, 1);
    auto* views = Utils::plainLabel(Utils::renderFixedNumber(integer(cur, "view")) +
                                        Utils::txt(QStringLiteral("ll")),
                                    StyleTheme::font_gray_153_12.now());
    views->setObjectName(QStringLiteral("viewCount"));
    line->addWidget(views);
    return box;
}

void addChips(QVBoxLayout* into, const Json& cur, const std::function<void(const Json&)>& onTap) {
    const auto group = [&](const Json& list, bool tags) {
        // Returning before the spacing is added means an empty or missing group leaves no gap.
        if (!list.is_array() || list.empty())
            return;
        into->addSpacing(wi(15));
        auto* row = new WrapRow(w(13));
        row->setObjectName(tags ? QStringLiteral("tags") : QStringLiteral("categories"));
        for (const Json& t : list) {
            // The tap can come long after this call, so it holds its own copy of the tag rather
            // than a reference into the detail.
            const Json tag = t;
            auto* tap = new TapBox([onTap, tag] {
                // Calling an empty std::function throws, so chips without a handler just ignore
                // the tap.
                if (onTap)
                    onTap(tag);
            });
            auto* l = new QHBoxLayout(tap);
            l->setContentsMargins(0, 0, 0, 0);
            QLabel* name;
            if (tags) {
                name = Utils::plainLabel(u'#' + text(tag, "name").trimmed(),
                                         StyleTheme::font_black_31_14_medium.now());
            } else {
                name = Utils::plainLabel(
                    text(tag, "name"),
                    StyleTheme::font(
                        {.size = 10, .color = QColor::fromRgba(StyleTheme::red246Color)}));
                name->setStyleSheet(
                    QStringLiteral("background:%1; border-radius:%2px; padding:%3px %4px;")
                        .arg(StyleTheme::css(StyleTheme::red255Color))
                        .arg(wi(3))
                        .arg(wi(2))
                        .arg(wi(6)));
            }
            l->addWidget(name);
            tap->adjustSize();
            row->add(tap);
        }
        into->addWidget(row);
    };
    group(at(cur, "tags"), true);
    group(at(cur, "category"), false);
}

} // namespace DetailHeader
