/*
 * Turns the search data into a column of widgets, once, in the constructor: history chips, tag
 * chips, an optional banner and a ranked list, each built by a private helper that hands back a
 * finished widget for the layout to adopt. The lists themselves are not kept. Each tappable widget
 * captures its own word or tag by value, together with `this`, and its tap goes out through the
 * callbacks in `m_actions`. A section without data shows a placeholder, except the banner, which
 * is left out.
 */
#include "home/search_start_body.h"

#include "cards/utils_views.h"
#include "home/flow_layout.h"
#include "overlays/load_status.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_platform.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

// The panel of the hot list: top corners rounded, a pink-to-white gradient downwards.
class HotPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The outline runs from the bottom left up and round to the bottom right. Each top corner is a
    // quadratic curve whose control point is the square corner itself, while the bottom corners
    // stay square.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = wi(10);
        QPainterPath path;
        // A QRectF ends at left + width, whereas QRect::right() is one less, so the outline and
        // the gradient reach the widget's full edge.
        const QRectF box = rect();
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + r);
        path.quadTo(box.left(), box.top(), box.left() + r, box.top());
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.right(), box.top(), box.right(), box.top() + r);
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, QColor::fromRgba(StyleTheme::pink254Color));
        fill.setColorAt(1, Qt::white);
        p.fillPath(path, fill);
    }
};

// The rank of a hot row in a round badge.
class RankBadge : public QWidget {
public:
    explicit RankBadge(int rank) : m_rank(rank) { setFixedSize(wi(24), wi(24)); }

protected:
    // The circle is drawn without a pen so it gets no outline; the pen is set again afterwards
    // because drawText paints with it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(StyleTheme::sand246Color));
        p.drawEllipse(rect());
        const TextStyle& style = StyleTheme::font_black_31_12;
        p.setFont(style.font());
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_rank));
    }

private:
    int m_rank;
};

} // namespace

// `actions` is moved into `m_actions` before any widget is built, and the tap handlers read it
// from there through `this`. Widgets are created without a parent and get one when their row joins
// a layout, so this body ends up owning them all.
SearchStartBody::SearchStartBody(const QStringList& history, const Json& hotTags,
                                 const Json& banner, const Json& hotList, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    column->setSpacing(wi(12));

    auto* clear = new TapBox([this] {
        // Any of the callbacks may be left unset; calling an empty std::function would throw,
        // hence this test before each use.
        if (m_actions.clear)
            m_actions.clear();
    });
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setCursor(Qt::PointingHandCursor);
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addWidget(
        Utils::plainLabel(Utils::txt(QStringLiteral("qcjl")), StyleTheme::font_gray_153_13));
    // The clear link is passed in as the heading's right-hand widget, which is why it is built
    // first. It is shown even when the history is empty.
    column->addWidget(heading(QStringLiteral("ov_search_history"), QStringLiteral("ssls"), clear));
    if (history.isEmpty()) {
        column->addWidget(emptyBand(QStringLiteral("zwssjl")));
    } else {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("historyChips"));
        auto* flow = new FlowLayout(wi(10), wi(15), chips);
        for (const QString& word : history)
            flow->addWidget(historyChip(word));
        column->addWidget(chips);
    }

    column->addWidget(heading(QStringLiteral("ov_search_label"), QStringLiteral("rmbq")));
    // The array test comes first, so that an object or a plain value is treated as no data and is
    // not walked as a list.
    if (!hotTags.is_array() || hotTags.empty()) {
        column->addWidget(emptyBand(QStringLiteral("zwsj")));
    } else {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("hotTags"));
        auto* flow = new FlowLayout(wi(10), wi(15), chips);
        for (const Json& tag : hotTags)
            flow->addWidget(tagChip(tag));
        column->addWidget(chips);
    }

    // The width is the content width less this column's left and right margins (13 + 13 = 26
    // units), so a change to the margins above has to be made here too.
    if (banner.is_array() && !banner.empty())
        column->addWidget(
            Utils::bannerScaleSwiper(true, banner, 3.0 / 7.0, StyleTheme::contentWidth() - wi(26)),
            0, Qt::AlignHCenter);

    column->addWidget(heading(QStringLiteral("ov_label_hot"), QStringLiteral("rmtj")));
    if (!hotList.is_array() || hotList.empty())
        column->addWidget(LoadStatus::noData());
    else
        column->addWidget(hotPanel(hotList));
    // The stretch takes up spare height at the bottom; without it the sections would be spread
    // apart in a tall window.
    column->addStretch();
}

// Puts the icon and title on the left and the optional `right` widget at the far end, pushed there
// by the stretch. The new row takes over `right`; null leaves that side empty.
QWidget* SearchStartBody::heading(const QString& icon, const QString& key, QWidget* right) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wi(5));
    layout->addWidget(new LocalPNG(icon, wi(16), wi(16)));
    layout->addWidget(Utils::plainLabel(Utils::txt(key), StyleTheme::font_black_31_15_medium));
    layout->addStretch();
    if (right)
        layout->addWidget(right);
    return row;
}

// The band has the same fixed height as a chip, so an empty section takes the room of one row of
// chips.
QWidget* SearchStartBody::emptyBand(const QString& key) {
    QLabel* label = Utils::plainLabel(Utils::txt(key), StyleTheme::font_gray_153_13);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(wi(30));
    return label;
}

// The chip holds two tap targets: the chip itself searches for the word, and the cross nested in
// it removes the word.
QWidget* SearchStartBody::historyChip(const QString& word) {
    auto* chip = new TapBox([this, word] {
        if (m_actions.search)
            m_actions.search(word);
    });
    chip->setObjectName(QStringLiteral("historyChip"));
    // The object name is shared by all history chips, so the word is also stored as a property
    // that tells them apart.
    chip->setProperty("word", word);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(wi(30));
    // The `#historyChip` selector keeps the background and radius off the child widgets. The
    // radius is half the chip's height (15 of 30 units), which gives fully round ends.
    chip->setStyleSheet(QStringLiteral("#historyChip{background:%1;border-radius:%2px;}")
                            .arg(QColor::fromRgba(StyleTheme::gray242Color).name())
                            .arg(wi(15)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(wi(12), 0, wi(10), 0);
    row->setSpacing(wi(8));
    row->addWidget(Utils::plainLabel(word, StyleTheme::font_black_31_13));
    auto* divider = new QWidget;
    divider->setFixedSize(1, wi(12));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(
        QStringLiteral("background:%1;").arg(QColor::fromRgba(StyleTheme::gray204Color).name()));
    row->addWidget(divider);
    // Capturing the raw `chip` pointer is sound because the cross is a descendant of the chip and
    // is destroyed with it. The removal goes ahead only if `unFocusNode` returns true.
    auto* close = new TapBox([this, word, chip] {
        if (Utils::unFocusNode(chip) && m_actions.remove)
            m_actions.remove(word);
    });
    close->setObjectName(QStringLiteral("chipClose"));
    auto* closeRow = new QHBoxLayout(close);
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addWidget(Utils::plainLabel(QStringLiteral("×"), StyleTheme::font_gray_153_14));
    row->addWidget(close);
    return chip;
}

QWidget* SearchStartBody::tagChip(const Json& tag) {
    // The whole JSON entry is copied into the handler, so `openTag` receives every field of the
    // tag and not just the name shown.
    auto* chip = new TapBox([this, tag] {
        if (Utils::unFocusNode(this) && m_actions.openTag)
            m_actions.openTag(tag);
    });
    chip->setObjectName(QStringLiteral("tagChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(wi(30));
    chip->setStyleSheet(QStringLiteral("#tagChip{background:%1;border-radius:%2px;}")
                            .arg(QColor::fromRgba(StyleTheme::gray242Color).name())
                            .arg(wi(4)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(wi(12), 0, wi(12), 0);
    row->addWidget(Utils::plainLabel(QStringLiteral("#") + Utils::jsonText(tag, "name"),
                                     StyleTheme::font_black_31_13));
    return chip;
}

// Ranks come from the order of the entries, counted from 1; nothing is sorted here. A tap on a row
// searches for the entry's name, just as a history chip does with its word.
QWidget* SearchStartBody::hotPanel(const Json& hotList) {
    auto* panel = new HotPanel;
    panel->setObjectName(QStringLiteral("hotList"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(wi(13), wi(15), wi(13), wi(15));
    column->setSpacing(wi(25));
    int rank = 0;
    for (const Json& item : hotList) {
        ++rank;
        const QString name = Utils::jsonText(item, "name");
        auto* row = new TapBox([this, name] {
            if (m_actions.search)
                m_actions.search(name);
        });
        row->setObjectName(QStringLiteral("hotRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(wi(10));
        layout->addWidget(new RankBadge(rank));
        // Stretch 1 gives the name all the spare width, which lines the values up at the right
        // edge.
        layout->addWidget(Utils::plainLabel(name, StyleTheme::font_black_31_14), 1);
        layout->addWidget(
            Utils::plainLabel(Utils::jsonText(item, "value") + Utils::txt(QStringLiteral("redu")),
                              StyleTheme::font_red_246_12));
        column->addWidget(row);
    }
    return panel;
}
