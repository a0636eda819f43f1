/*
 * Stacks the ranking and history pages in one tab widget below a top margin and floats a search
 * icon over the tab bar. The icon is a child of the page but in no layout, so only placeSearch()
 * positions it: once from the constructor and again on each resize.
 */
#include "past/past_page.h"

#include "overlays/local_png.h"
#include "past/past_list_page.h"
#include "past/past_rank_page.h"
#include "shell/gen_custom_nav.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

// Unscaled sizes; wi() is applied where they are used.
constexpr double kSearchBox = 44;
constexpr double kSearchRight = 13;

} // namespace

PastPage::PastPage(bool isCurrent, QWidget* parent) : QWidget(parent), m_isCurrent(isCurrent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(qRound(StyleTheme::topHeight()));

    m_rank = new PastRankPage;
    m_history = new PastListPage;
    GenCustomNavOptions options;
    options.isCenter = true;
    // Pages and titles are matched by position, so both lists must keep the same order.
    m_nav = new GenCustomNav(
        {m_rank, m_history},
        {Utils::txt(QStringLiteral("bangd")), Utils::txt(QStringLiteral("history"))}, options);
    column->addWidget(m_nav, 1);

    // Laid over the tab bar, not in its row: the titles stay centred on the whole width.
    auto* search = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/homesearchpage")); }, this);
    search->setObjectName(QStringLiteral("pastTabSearch"));
    search->setCursor(Qt::PointingHandCursor);
    search->setFixedSize(wi(kSearchBox), wi(kSearchBox));
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // After the stretch the icon, 20 wide, sits at the right end of the 44 wide box. kSearchRight
    // is therefore the gap beside the icon itself, and the rest of the tap area lies to its left.
    row->addWidget(new LocalPNG(QStringLiteral("ov_label_search"), wi(20), wi(20)));
    m_search = search;
    m_search->raise();
    placeSearch();
}

void PastPage::placeSearch() {
    if (!m_search)
        return;
    // With sizes unscaled and a width of 800, x is 800 - 13 - 44 = 743. The y equals the spacing
    // above the tab widget, so the two tops line up.
    m_search->move(width() - wi(kSearchRight) - m_search->width(), qRound(StyleTheme::topHeight()));
    m_search->raise();
}

void PastPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSearch();
}
