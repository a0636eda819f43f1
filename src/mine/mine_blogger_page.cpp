/*
 * Requests the creator data once, in onCreate(), and lays it out as a header image over titled
 * text sections. The reply is kept in m_data, so a body built later is filled from it without a
 * second request. pageBody() makes the empty scrolling layout and its status view, and render()
 * fills them, so pageBody() has to run first.
 */
#include "mine/mine_blogger_page.h"

#include "api/user_api.h"
#include "cards/utils_views.h"
#include "images/netimage_tool.h"
#include "mine/mine_side_column.h"
#include "overlays/status_stack.h"
#include "page/fail_close.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "widgets/screen_kit.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

MineBloggerPage::MineBloggerPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineBloggerPage::cState() {
    return new MineBloggerPageState;
}

void MineBloggerPageState::onCreate() {
    setAppTitle({.title = Utils::txt(QStringLiteral("grsp")), .lineColor = StyleTheme::clearColor});
    reqBloggerInfo(this, [this](std::optional<RawResponseModel> reply) {
        // A failed load leaves m_loading true, so render() keeps to the loading view while the
        // page closes. A missing reply passes an empty message.
        if (!reply || reply->status != 1) {
            Utils::failToastThenClose(this, reply ? reply->msg : QString());
            return;
        }
        m_data = reply->data;
        m_loading = false;
        setState();
    });
}

QString MineBloggerPageState::imageUrl() const {
    return Utils::jsonText(m_data, "zm_img");
}

Json MineBloggerPageState::sections() const {
    if (!m_data.is_object())
        return Json::array();
    const auto it = m_data.find("list");
    return it != m_data.end() && it->is_array() ? *it : Json::array();
}

QWidget* MineBloggerPageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // The loading view stands in for the sections only; the column stays beside them.
    auto* box = new QWidget;
    m_sectionsStatus = new StatusStack(box);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long titles wrap; the horizontal bar is off and
    // could not reveal an overflow.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    auto* content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    m_sections->setSpacing(0);
    scroll->setWidget(content);
    m_sectionsStatus->setContent(scroll);
    return MineSideColumn::besideRightColumn(box, m_column);
}

void MineBloggerPageState::render() {
    if (m_loading) {
        m_sectionsStatus->setStatus(StatusStack::Status::Loading);
        return;
    }
    // A filled layout is left alone, or a second render would append the sections again. Even an
    // empty list leaves three items here: image, spacing and stretch.
    if (m_sections->count() > 0)
        return;
    // Loaded once per opening: the sections are built when the reply has come.
    const double width = StyleTheme::contentWidth();
    // The height keeps a 350 to 200 shape: a width of 700 gives 400.
    auto* image = new NetImageTool(imageUrl(), width, width * 200 / 350, BoxFit::Cover);
    image->setObjectName(QStringLiteral("bloggerImage"));
    m_sections->addWidget(image);
    m_sections->addSpacing(wi(20));
    for (const Json& section : sections()) {
        QLabel* title =
            Utils::plainLabel(Utils::jsonText(section, "title"), StyleTheme::font_black_31_15_bold);
        title->setObjectName(QStringLiteral("bloggerTitle"));
        title->setWordWrap(true);
        m_sections->addWidget(title);
        m_sections->addSpacing(wi(8));
        QLabel* text = Utils::getContentSpan(Utils::jsonText(section, "content"));
        text->setObjectName(QStringLiteral("bloggerContent"));
        m_sections->addWidget(text);
        m_sections->addSpacing(wi(20));
    }
    // The stretch takes the spare height, so a short page stays at the top.
    m_sections->addStretch(1);
    m_sectionsStatus->setStatus(StatusStack::Status::Content);
}
