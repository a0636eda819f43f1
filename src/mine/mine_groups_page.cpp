/*
 * Fetches the contact groups and shows each as a name, a description and a card of channel rows
 * that open an address when tapped. The first load and the pull to refresh share getData, which
 * stores the groups, ends the loading state, rebuilds the blocks and asks for a new state. A reply
 * may come before the body is built: rebuildGroups then does nothing, and pageBody calls it again
 * once the block layout exists.
 */
#include "mine/mine_groups_page.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "lists/easy_pull_refresh.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_links.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

QWidget* channelRow(const Json& channel) {
    // Copied into the tap handler, so the row does not depend on the JSON it was made from, which
    // a later reload replaces.
    const QString url = CardFields::asText(CardFields::at(channel, "url"));
    auto* row = new TapBox([url] {
        if (!url.isEmpty())
            Utils::openURL(url);
    });
    row->setObjectName(QStringLiteral("channelRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, wi(5), 0, wi(5));
    line->setSpacing(0);
    auto* icon = new LocalPNG(
        MineGroupsPageState::iconOf(CardFields::asText(CardFields::at(channel, "type"))), w(49),
        w(49));
    icon->setObjectName(QStringLiteral("channelIcon"));
    line->addWidget(icon);
    line->addSpacing(wi(10));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(wi(4));
    texts->addStretch();
    texts->addWidget(Utils::plainLabel(
        CardFields::asText(CardFields::at(channel, "name")),
        StyleTheme::font(
            {.size = 13, .color = QColor::fromRgba(StyleTheme::black31Color), .weight = 700})));
    auto* decs = Utils::plainLabel(CardFields::asText(CardFields::at(channel, "decs")),
                                   StyleTheme::font_gray_153_12);
    decs->setWordWrap(true);
    // Holds the description to about two lines: a line spacing of 16 gives a limit of 34 pixels.
    decs->setMaximumHeight(QFontMetrics(decs->font()).lineSpacing() * 2 + 2);
    texts->addWidget(decs);
    texts->addStretch();
    line->addLayout(texts, 1);
    line->addSpacing(wi(10));
    auto* pill = new RoundedBox(QColor::fromRgba(StyleTheme::red246Color),
                                RoundedBox::Corners::all(w(12.5)));
    pill->setFixedSize(wi(70), wi(25));
    // The pill is only painted; clicks on it go through to the row's TapBox, so the whole row acts
    // as one button.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pillText = new QHBoxLayout(pill);
    pillText->setContentsMargins(0, 0, 0, 0);
    auto* join =
        Utils::plainLabel(Utils::txt("ljjr"), StyleTheme::font({.size = 12, .color = Qt::white}));
    join->setAlignment(Qt::AlignCenter);
    pillText->addWidget(join);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

MineGroupsPage::MineGroupsPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineGroupsPage::cState() {
    return new MineGroupsPageState;
}

// Expects the red text once within the whole: "abc" with "b" gives "a", "b" and "c". When the red
// part ends the text, the last run is empty.
QStringList MineGroupsPageState::headerRuns(const QString& whole, const QString& red) {
    const QStringList pieces = red.isEmpty() ? QStringList{whole} : whole.split(red);
    return {pieces.first(), red, pieces.last()};
}

QString MineGroupsPageState::iconOf(const QString& type) {
    // The comparison is exact and case-sensitive; every other type, an empty one included, gets
    // the second picture.
    return type == QLatin1String("Telegram") ? QStringLiteral("ov_mine_tg")
                                             : QStringLiteral("ov_mine_potato");
}

void MineGroupsPageState::onCreate() {
    setAppTitle({.title = Utils::txt("gfjlq")});
    getData();
}

void MineGroupsPageState::getData(std::function<void(bool ok)> done) {
    reqContactList(this, [this, done = std::move(done)](std::optional<RawResponseModel> reply) {
        // On failure m_groups is left alone, so groups loaded earlier stay on show after a refresh
        // that did not succeed.
        if (!reply || reply->status != 1) {
            Utils::showText(reply ? reply->msg : QString());
        } else {
            const Json& list =
                CardFields::at(CardFields::at(reply->data, "office_contact"), "data");
            // Anything but an array is stored as an empty array, which keeps the loop in
            // rebuildGroups and the empty test in render valid.
            m_groups = list.is_array() ? list : Json::array();
        }
        // Cleared on failure as well, or a failed first load would leave the page in its loading
        // state.
        m_loading = false;
        rebuildGroups();
        setState();
        // onCreate passes no callback, hence the test. The callback gets true only for a reply
        // with status 1, after the blocks have been rebuilt.
        if (done)
            done(reply && reply->status == 1);
    });
}

QWidget* MineGroupsPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    column->setSpacing(0);
    const QStringList runs = headerRuns(Utils::txt("jqfqv"), Utils::txt("jqfqv1"));
    auto* header = new QLabel;
    header->setObjectName(QStringLiteral("groupsHeader"));
    header->setTextFormat(Qt::RichText);
    header->setAlignment(Qt::AlignCenter);
    header->setWordWrap(true);
    // Each single arg fills the lowest marker left, so the order of the calls matters: outer size,
    // first run, red size. The last call fills %4 to %7 together: red run, closing run, black,
    // red. %1 and %6 occur twice because the outer runs share size and colour. The runs are
    // escaped since the label reads rich text.
    header->setText(QStringLiteral("<span style=\"color:%6;font-size:%1px;\">%2</span>"
                                   "<span style=\"color:%7;font-size:%3px;\">%4</span>"
                                   "<span style=\"color:%6;font-size:%1px;\">%5</span>")
                        .arg(int(DesktopExtension::sp(16)))
                        .arg(runs[0].toHtmlEscaped())
                        .arg(int(DesktopExtension::sp(13)))
                        .arg(runs[1].toHtmlEscaped(), runs[2].toHtmlEscaped(),
                             StyleTheme::css(StyleTheme::black31Color),
                             StyleTheme::css(StyleTheme::red246Color)));
    column->addSpacing(wi(20));
    column->addWidget(header);
    column->addSpacing(wi(20));
    // The groups get a layout of their own, so clearing it leaves the header and the spacing
    // around it in place.
    m_blocks = new QVBoxLayout;
    m_blocks->setSpacing(0);
    column->addLayout(m_blocks);
    column->addStretch();
    scroll->setWidget(content);
    // The refresh widget's callback is handed on to getData, which runs it on success and on
    // failure alike.
    m_list = new EasyPullRefresh(scroll, {.onRefresh = [this](std::function<void(bool ok)> done) {
                                     getData(std::move(done));
                                 }});
    rebuildGroups();
    return m_list;
}

void MineGroupsPageState::render() {
    // Loading is tested first, so the empty list before the first reply does not count as no data.
    // getData does not set the flag again, so a pull to refresh keeps the content in view.
    setStatus(m_loading ? Status::Loading : m_groups.empty() ? Status::Empty : Status::Content);
}

void MineGroupsPageState::rebuildGroups() {
    // Null before the first body, and again if the layout has been destroyed, since a QPointer
    // clears itself.
    if (!m_blocks)
        return;
    Utils::clearLayout(m_blocks);
    for (const Json& group : m_groups) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("groupBlock"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, wi(40));
        column->setSpacing(0);
        column->addWidget(Utils::plainLabel(CardFields::asText(CardFields::at(group, "name")),
                                            StyleTheme::font_black_31_16_bold));
        column->addWidget(Utils::plainLabel(CardFields::asText(CardFields::at(group, "decs")),
                                            StyleTheme::font({.size = 12, .color = Qt::white})));
        auto* card = new RoundedBox(Qt::white, RoundedBox::Corners::all(w(10)));
        card->setObjectName(QStringLiteral("groupCard"));
        card->setShadow(QColor::fromRgba(StyleTheme::gray230Color), 1);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(wi(15), wi(24), wi(15), wi(24));
        rows->setSpacing(0);
        const Json& list = CardFields::at(group, "list");
        // A group without an array of channels still gets its card, with no rows in it.
        if (list.is_array())
            for (const Json& channel : list)
                rows->addWidget(channelRow(channel));
        column->addWidget(card);
        m_blocks->addWidget(block);
    }
}
