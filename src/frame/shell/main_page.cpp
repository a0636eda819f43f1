#include "shell/main_page.h"

#include "overlays/local_png.h"
#include "page/split_view.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/heap_trim.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using DesktopExtension::px;
using DesktopExtension::w;

namespace {

constexpr QRgb kColumnColor = 0xFFF7F8F9;

} // namespace

MainPage::MainPage(QList<TabItem> tabs, TabView tabView, QWidget* parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_tabView(std::move(tabView)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Sizes are design units: a new window size redraws the items at their new size.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this,
            [this] { m_rebuild.request(); });
    build();
}

void MainPage::select(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    m_selected = index;
    build();
    showTab(index);
    // The column's items were made anew, and the page left may have let pictures go.
    HeapTrim::soon();
}

void MainPage::showTab(int index) {
    SplitView* split = SplitView::of(this);
    if (!split || !m_tabView)
        return;
    split->setSecondary(m_tabView(index));
    emit tabShown(index);
}

void MainPage::showFirstTab() {
    SplitView* split = SplitView::of(this);
    if (!split || !m_tabView)
        return;
    // A page opened before the first tab arrived (a router advert of the start-up pop-ups) stays
    // on top of it.
    if (split->pageCount() > 0)
        split->setBottom(m_tabView(m_selected));
    else
        split->setSecondary(m_tabView(m_selected));
    emit tabShown(m_selected);
    // The start's passing allocations (the stored settings read, the first replies, the first
    // pictures decoded) leave holes in the heap that the first screen does not fill.
    HeapTrim::soon();
}

void MainPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(kFirstTabDelayMs, Qt::PreciseTimer, this, [this] { showFirstTab(); });
}

void MainPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kColumnColor));
}

void MainPage::build() {
    m_rebuild.cancel();
    if (m_items) {
        m_column->removeWidget(m_items);
        m_items->hide();
        m_items->deleteLater();
    }
    m_items = new QWidget;
    auto* items = new QVBoxLayout(m_items);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    items->addStretch(1);
    for (int i = 0; i < m_tabs.size(); ++i) {
        const TabItem& tab = m_tabs.at(i);
        const bool selected = i == m_selected;
        auto* item = new TapBox([this, i] { select(i); });
        item->setObjectName(QStringLiteral("tab%1").arg(i));
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* icon = new LocalPNG(selected ? tab.iconSel : tab.icon, w(28), w(27));
        icon->setObjectName(QStringLiteral("tabIcon"));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addSpacing(px(w(4)));
        auto* title = new QLabel(tab.title);
        title->setObjectName(QStringLiteral("tabTitle"));
        title->setTextFormat(Qt::PlainText);
        (selected ? StyleTheme::font_red_246_12_medium : StyleTheme::font_black_31_12_medium)
            ->applyTo(title);
        row->addWidget(title, 0, Qt::AlignVCenter);
        items->addWidget(item, 0, Qt::AlignHCenter);
        items->addSpacing(px(w(30)));
    }
    items->addStretch(1);
    m_column->addWidget(m_items);
}
