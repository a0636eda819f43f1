/*
 * Loads one topic and shows its header above a set of sort tabs, each with a feed of its own.
 * onCreate() copies the tabs and sends the request; the reply fills m_detail, clears m_loading and
 * calls setState(), and pageBody() picks the loading, empty or content view from those two fields.
 * content() builds the header box and a LazyPage for each tab. Wheel events over a watched feed
 * pass through eventFilter(), which spends them on m_offset while the header can still move, and
 * placeHeader() turns that offset into geometry.
 */
#include "community/community_topic_detail_page.h"

#include "api/community_api.h"
#include "cards/card_fields.h"
#include "community/community_type_page.h"
#include "images/netimage_tool.h"
#include "lists/lazy_page.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"
#include "page/fail_close.h"
#include "shell/gen_custom_nav.h"
#include "shell/right_module_ui.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "util/utils_links.h"
#include "widgets/divider_line.h"
#include "widgets/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kPicture = 100;
constexpr QRgb kHairline = StyleTheme::gray230Color;
// The topic's bar has no bottom line.
constexpr QRgb kBarNoLine = StyleTheme::clearColor;

} // namespace

CommunityTopicDetailPage::CommunityTopicDetailPage(const QString& topicId, QWidget* parent)
    : BaseWidget(parent), m_topicId(topicId) {}

BaseWidgetState* CommunityTopicDetailPage::cState() {
    return new CommunityTopicDetailPageState;
}

void CommunityTopicDetailPageState::onCreate() {
    // A copy, so content() builds from the tabs as they stood when the page was created. Without a
    // configuration the list stays empty and the page shows its header over a bar with no tabs.
    if (const auto& config = BaseStore::instance().config())
        m_sortTabs = config->community_sort_tab;
    getData();
}

void CommunityTopicDetailPageState::getData() {
    // The id goes out as the route gave it, as text.
    reqTopicDetail(
        page<CommunityTopicDetailPage>()->topicId(), this,
        [this](std::optional<RawResponseModel> reply) {
            // No reply at all and a reply with another status end the same way; only the second
            // has a message to show.
            if (!reply || reply->status != 1) {
                // The loading placeholder stays until this page closes.
                Utils::failToastThenClose(this, reply ? reply->msg : QString());
                return;
            }
            // Data of another JSON kind, such as null or an array, becomes an empty object, which
            // pageBody() shows as the no-data view.
            m_detail = reply->data.is_object() ? reply->data : Json::object();
            setAppTitle({.title = CardFields::string(m_detail, "name"), .lineColor = kBarNoLine});
            // Cleared before setState(), because pageBody() returns the loading view for as long
            // as this is true.
            m_loading = false;
            setState();
        });
}

QWidget* CommunityTopicDetailPageState::pageBody() {
    if (m_loading) {
        if (!m_loadingView)
            m_loadingView = LoadStatus::showLoading(true);
        return m_loadingView;
    }
    if (m_detail.empty()) {
        if (!m_emptyView)
            m_emptyView = LoadStatus::noData();
        return m_emptyView;
    }
    // Built once and kept, so a later rebuild does not lose the feeds, the selected tab or the
    // header's position.
    if (!m_content)
        m_content = content();
    return m_content;
}

CommunityTypePage* CommunityTopicDetailPageState::feed(int index) const {
    // The cast below gives null for a tab not yet activated, and also for one that holds the
    // no-data view instead of a feed.
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return qobject_cast<CommunityTypePage*>(m_pages.at(index)->content());
}

QWidget* CommunityTopicDetailPageState::content() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("topicContent"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(wi(13), 0, wi(13), 0);
    columnLayout->setSpacing(0);

    // The header stands in a box that shrinks as the header scrolls away.
    m_headerBox = new QWidget;
    m_headerBox->setObjectName(QStringLiteral("topicHeaderBox"));
    m_header = topicHeader();
    // The header is a plain child of the box, outside any layout, so placeHeader() can move it
    // above the box's top edge, where the box clips it.
    m_header->setParent(m_headerBox);
    m_headerBox->setFixedHeight(m_header->sizeHint().height());
    // The box's width changes with the window, and no layout passes that on to the header;
    // eventFilter() does it on each resize.
    m_headerBox->installEventFilter(this);
    columnLayout->addWidget(m_headerBox);

    QList<QWidget*> pages;
    QStringList titles;
    // Only a JSON integer counts as an id. An id of 12 gives feeds, while the text "12" gives the
    // no-data view under each tab.
    const bool hasId = m_detail.contains("id") && m_detail["id"].is_number_integer();
    const qint64 id = CardFields::integer(m_detail, "id");
    for (const Json& tab : m_sortTabs) {
        const QString sort = CardFields::string(tab, "sort");
        // The builder runs later, after this loop has ended, so it captures its values by copy.
        auto* page = new LazyPage([sort, id, hasId]() -> QWidget* {
            // Without an id of its own the topic has no posts to ask for.
            if (!hasId)
                return LoadStatus::noData();
            return new CommunityTypePage(QStringLiteral("list"), sort, id, false);
        });
        // Connected before the activation further down, so the first feed gets its wheel filter
        // too.
        connect(page, &LazyPage::activated, this, &CommunityTopicDetailPageState::watchFeed);
        m_pages << page;
        pages << page;
        titles << CardFields::string(tab, "name");
    }
    GenCustomNavOptions options;
    options.type = GenCustomNavType::cover;
    options.labelPadding = 10;
    options.selectStyle = StyleTheme::font_red_246_14.get();
    options.defaultStyle = StyleTheme::font_black_31_14.get();
    m_nav = new GenCustomNav(pages, titles, options);
    m_nav->setObjectName(QStringLiteral("topicSortTabs"));
    columnLayout->addWidget(m_nav, 1);
    // A feed left is let go; shown again, it starts anew from page 1.
    connect(m_nav, &GenCustomNav::currentChanged, this,
            [this](int index) { LazyPage::showOnly(m_pages, index); });
    // This connection is made after the bar was constructed, so a selection made in its
    // constructor went unheard and the first tab is activated by hand. The clamp turns an index of
    // -1 into 0; it needs at least one page, since an empty list would give it an upper bound
    // below the lower one.
    if (!m_pages.isEmpty())
        m_pages.at(std::clamp(m_nav->currentIndex(), 0, int(m_pages.size()) - 1))->activate();

    layout->addWidget(column, 1);
    layout->addWidget(new RightModuleUI(QColor::fromRgba(StyleTheme::whiteColor), true));
    placeHeader();
    return row;
}

QWidget* CommunityTopicDetailPageState::topicHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("topicHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget;
    top->setFixedHeight(wi(kPicture));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(wi(10));
    auto* picture =
        new NetImageTool(Utils::getPICURL(m_detail), w(kPicture), w(kPicture), BoxFit::Cover, w(5));
    picture->setObjectName(QStringLiteral("topicPicture"));
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(wi(8));
    QLabel* intro =
        Utils::plainLabel(CardFields::string(m_detail, "intro"), StyleTheme::font_black_31_13);
    intro->setObjectName(QStringLiteral("topicIntro"));
    intro->setWordWrap(true);
    texts->addWidget(intro);
    auto* counts = new QHBoxLayout;
    counts->setContentsMargins(0, 0, 0, 0);
    counts->setSpacing(wi(16));
    // The post count as the server gives it; the views abbreviated.
    QLabel* posts = Utils::plainLabel(Utils::jsonText(m_detail, "post_num") + Utils::txt("tiez"),
                                      StyleTheme::font_gray_153_11);
    posts->setObjectName(QStringLiteral("topicPosts"));
    QLabel* views = Utils::plainLabel(
        Utils::renderFixedNumber(CardFields::integer(m_detail, "view_num")) + Utils::txt("ll"),
        StyleTheme::font_gray_153_11);
    views->setObjectName(QStringLiteral("topicViews"));
    counts->addWidget(posts);
    counts->addWidget(views);
    counts->addStretch(1);
    texts->addLayout(counts);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addWidget(top);

    column->addSpacing(wi(15));
    auto* line = new DividerLine(QColor::fromRgba(kHairline), w(0.5));
    // Half a unit can round down to 0 on a small scale, which would make the line vanish, so it
    // keeps at least one pixel.
    line->setFixedHeight(std::max(1, wi(0.5)));
    column->addWidget(line);
    column->addSpacing(wi(10));
    return header;
}

// The offset stays between 0, fully shown, and the header's height, fully gone. With a height of
// 150 and an offset of 140, a delta of 30 moves the offset to 150, takes 10 and returns 20. Before
// the header exists the whole delta comes back untaken.
int CommunityTopicDetailPageState::scrollHeader(int delta) {
    if (!m_header || !m_headerBox)
        return delta;
    const int extent = m_header->sizeHint().height();
    const int next = std::clamp(m_offset + delta, 0, extent);
    const int taken = next - m_offset;
    m_offset = next;
    placeHeader();
    return delta - taken;
}

// Box and header move together: with a height of 150 and an offset of 40 the box is 110 high and
// the header sits at -40, so its upper 40 pixels are clipped and the tabs below move up by 40.
// Shrinking the box triggers the resize branch of eventFilter(), which calls this again with the
// same offset; the height no longer changes, so it ends there.
void CommunityTopicDetailPageState::placeHeader() {
    if (!m_header || !m_headerBox)
        return;
    const int extent = m_header->sizeHint().height();
    m_headerBox->setFixedHeight(extent - m_offset);
    m_header->setGeometry(0, -m_offset, m_headerBox->width(), extent);
}

// Wheel events arrive at a scroll area's viewport, not at the area itself, so the filter goes
// there. A feed made anew has a new viewport and needs the filter again. The no-data view fails
// the cast and is left alone.
void CommunityTopicDetailPageState::watchFeed(QWidget* feed) {
    if (auto* type = qobject_cast<CommunityTypePage*>(feed))
        type->listView()->viewport()->installEventFilter(this);
}

bool CommunityTopicDetailPageState::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_headerBox) {
        placeHeader();
        // The box still handles its own resize; the filter only follows it.
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return BaseWidgetState::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* viewport = qobject_cast<QWidget*>(watched);
    // The viewport's parent is the scroll area, whose scroll bar tells whether the feed is at its
    // top. Mostly sideways turns are passed on untouched.
    auto* view = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!view || std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y()))
        return false;
    // A turn down takes the header away first; a turn up at the feed's top brings it back
    // before the feed can be pulled to refresh.
    const int step = view->verticalScrollBar()->singleStep() * 3;
    // Touchpads report pixels, which are used as they are; a wheel reports 120 for a notch, scaled
    // to three single steps. With a single step of 20, step is 60 and a notch down of -120 gives a
    // delta of 60. Qt counts turns down as negative, so the sign is flipped to match
    // scrollHeader().
    const int delta = wheel->pixelDelta().y() != 0 ? -wheel->pixelDelta().y()
                                                   : -wheel->angleDelta().y() * step / 120;
    const bool away = delta > 0 && m_offset < (m_header ? m_header->sizeHint().height() : 0);
    const bool back = delta < 0 && m_offset > 0 && view->verticalScrollBar()->value() == 0;
    // With the header fully gone, or with the feed below its top on a turn up, the event goes on
    // to the feed, which scrolls as usual.
    if (!away && !back)
        return false;
    scrollHeader(delta);
    // The turn is consumed, so header and feed never move on the same event.
    return true;
}
