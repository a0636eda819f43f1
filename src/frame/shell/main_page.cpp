#include "shell/main_page.h"

#include "overlays/local_png.h"
#include "routing/split_view.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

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
    build();
}

void MainPage::select(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    m_selected = index;
    build();
    showTab(index);
}

void MainPage::showTab(int index) {
    SplitView* split = SplitView::of(this);
    if (!split || !m_tabView)
        return;
    split->setSecondary(m_tabView(index));
    emit tabShown(index);
}

void MainPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(kFirstTabDelayMs, Qt::PreciseTimer, this, [this] { showTab(m_selected); });
}

void MainPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kColumnColor));
}

void MainPage::build() {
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
        auto* cell = new QVBoxLayout(item);
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(0);
        cell->addWidget(new LocalPNG(selected ? tab.iconSel : tab.icon, w(28), w(27)), 0,
                        Qt::AlignHCenter);
        cell->addSpacing(px(w(4)));
        auto* title = new QLabel(tab.title);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        (selected ? StyleTheme::font_red_246_12_medium : StyleTheme::font_black_31_12_medium)
            ->applyTo(title);
        cell->addWidget(title, 0, Qt::AlignHCenter);
        items->addWidget(item, 0, Qt::AlignHCenter);
        items->addSpacing(px(w(30)));
    }
    items->addStretch(1);
    m_column->addWidget(m_items);
}
