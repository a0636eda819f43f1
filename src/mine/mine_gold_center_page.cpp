/*
 * Builds the coin purchase page: a balance card, a grid of products and a title link to the
 * records. buildContent creates the widgets and keeps pointers to those that change, so it has to
 * run before refreshContent, which writes the balance, empties the grid and fills it with new
 * cards from products(). A tapped card passes its list index to selectProduct. The grid works out
 * its own cell sizes and height from the width it is given.
 */
#include "mine/mine_gold_center_page.h"

#include "mine/mine_centre_parts.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/rounded_box.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// Used both for dividing the width in fit() and for placing the cards in refreshContent, so the
// two stay in step.
constexpr int kColumns = 5;

/// The balance card on the yellow gradient.
class BalanceCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the theme's colour stops are taken over; the direction is set here, from the left
        // edge to the right at the card's present width.
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setStops(StyleTheme::gradYellow.get().stops());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(rect(), w(10), w(10));
    }
};

/// The product grid: five cells to a row, each as wide as a fifth of the width the gaps leave
/// and 57 high to every 47 wide, the grid as tall as its rows.
class ProductGrid : public QWidget {
public:
    ProductGrid() {
        // Ignored lets the parent choose the width whatever the cards ask for; the height is the
        // one fit() fixes.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_grid = new QGridLayout(this);
        // The cells follow the width; they do not hold it open.
        m_grid->setSizeConstraint(QLayout::SetNoConstraint);
        m_grid->setHorizontalSpacing(wi(13));
        m_grid->setVerticalSpacing(wi(13));
        m_grid->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
    }
    QGridLayout* grid() const { return m_grid; }

    // Sizes the cells from the current width. With a width of 375, a gap of 13 and 7 products, a
    // cell is (375 - 52) / 5 = 64 wide and 78 high, 3 pixels are left over, and two rows make 2 *
    // 78 + 13 = 169.
    void fit() {
        const int gap = wi(13);
        // Before the first layout the width may be smaller than the gaps; the lower bound keeps
        // the cell size positive.
        const int cellWidth = std::max(1, (width() - (kColumns - 1) * gap) / kColumns);
        const int cellHeight = qRound(cellWidth * 57.0 / 47.0);
        int rows = 0;
        for (int i = 0; i < m_grid->count(); ++i) {
            QWidget* cell = m_grid->itemAt(i)->widget();
            if (!cell)
                continue;
            cell->setFixedSize(cellWidth, cellHeight);
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            m_grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // Rows are counted from the cells present, because a QGridLayout does not lower its
            // rowCount() when items are taken out.
            rows = std::max(rows, row + 1);
        }
        // The cells start at the left edge; what the rounding leaves stays on the right.
        const int rest = std::max(0, width() - kColumns * cellWidth - (kColumns - 1) * gap);
        m_grid->setContentsMargins(0, 0, rest, 0);
        for (int c = 0; c < kColumns; ++c) {
            // Set for columns without a card too, so a short row does not change where the columns
            // lie.
            m_grid->setColumnMinimumWidth(c, cellWidth);
            m_grid->setColumnStretch(c, 0);
        }
        setFixedHeight(rows == 0 ? 0 : rows * cellHeight + (rows - 1) * gap);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // fit() depends on the width alone, so the resize caused by its own new height gives the
        // same figures and settles.
        fit();
    }

private:
    QGridLayout* m_grid;
};

} // namespace

MineGoldCenterPage::MineGoldCenterPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineGoldCenterPage::cState() {
    return new MineGoldCenterPageState;
}

MineGoldCenterPageState::MineGoldCenterPageState() : MineCentreState(2, "product_coins_text") {}

void MineGoldCenterPageState::setUpTitle() {
    auto* record = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/minevrecordpage/2")); });
    record->setObjectName(QStringLiteral("recordLink"));
    record->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(record);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Utils::scaledLabel(Utils::txt("czjl"), StyleTheme::font_gray_153_14));
    setAppTitle({.title = Utils::txt("jinbcz"), .rightW = record});
}

void MineGoldCenterPageState::buildContent(QVBoxLayout* column) {
    column->addSpacing(wi(15));
    m_card = new BalanceCard;
    m_card->setObjectName(QStringLiteral("balanceCard"));
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(wi(13), 0, wi(13), 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(wi(5));
    texts->addStretch();
    texts->addWidget(Utils::plainLabel(
        Utils::txt("jinbye"),
        StyleTheme::font({.size = 14, .color = QColor::fromRgba(StyleTheme::brown70Color)})));
    m_balance = Utils::plainLabel(
        {}, StyleTheme::font(
                {.size = 30, .color = QColor::fromRgba(StyleTheme::brown100Color), .weight = 500}));
    m_balance->setObjectName(QStringLiteral("balance"));
    texts->addWidget(m_balance);
    texts->addStretch();
    row->addLayout(texts);
    row->addStretch();
    m_pill = new TapBox(
        [this] { Utils::hooks().jumpRoute(this, QStringLiteral("/mineconsumptionpage")); });
    m_pill->setObjectName(QStringLiteral("spendingPill"));
    m_pill->setCursor(Qt::PointingHandCursor);
    m_pill->setFixedHeight(wi(30));
    auto* pillBox = new RoundedBox(QColor::fromRgba(StyleTheme::gray244Color),
                                   RoundedBox::Corners::all(w(15)), m_pill);
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->addWidget(pillBox);
    auto* pillText = new QHBoxLayout(pillBox);
    pillText->setContentsMargins(wi(10), 0, wi(10), 0);
    pillText->addWidget(Utils::plainLabel(Utils::txt("xfmx"), StyleTheme::font_brown_70_12));
    // Lets the click pass through the painted box to the TapBox beneath, which holds the action.
    pillBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addWidget(m_card);
    column->addSpacing(wi(20));
    column->addWidget(Utils::plainLabel(Utils::txt("qxzczje"), StyleTheme::font_black_31_14));
    column->addSpacing(wi(20));
    auto* grid = new ProductGrid;
    grid->setObjectName(QStringLiteral("productGrid"));
    // Only the layout is kept; refreshContent finds the ProductGrid again as the layout's parent
    // widget.
    m_grid = grid->grid();
    column->addWidget(grid);
}

void MineGoldCenterPageState::refreshContent() {
    const double width = StyleTheme::contentWidth() - w(26);
    // Keeps the card at 60 high to 355 wide, cut to whole pixels: a width of 349 gives 58.98, so
    // 58.
    m_card->setFixedHeight(int(width * 60 / 355));
    const auto& user = BaseStore::instance().user();
    m_balance->setText(QString::number(user ? user->money : 0));

    Utils::clearLayout(m_grid);
    const Json& list = products();
    for (int i = 0; i < int(list.size()); ++i) {
        auto* card = new MineProductCard(list[size_t(i)], selectedIndex() == i,
                                         [this, i] { selectProduct(i); });
        // Index 7 lands in row 1, column 2. The cards go in by ascending index, which cards() and
        // cellOf() rely on.
        m_grid->addWidget(card, i / kColumns, i % kColumns, Qt::AlignLeft | Qt::AlignTop);
    }
    // Needed here because a changed number of rows alters the height without any resize event.
    static_cast<ProductGrid*>(m_grid->parentWidget())->fit();
}

QList<MineProductCard*> MineGoldCenterPageState::cards() const {
    QList<MineProductCard*> out;
    // Before buildContent has run there is no grid and the list comes back empty.
    for (int i = 0; m_grid && i < m_grid->count(); ++i)
        if (auto* card = qobject_cast<MineProductCard*>(m_grid->itemAt(i)->widget()))
            out << card;
    return out;
}

std::pair<int, int> MineGoldCenterPageState::cellOf(int index) const {
    // The -1 values stay as they are for an index outside the grid or before the grid exists.
    int row = -1, column = -1, rs = 0, cs = 0;
    if (m_grid && index >= 0 && index < m_grid->count())
        m_grid->getItemPosition(index, &row, &column, &rs, &cs);
    return {row, column};
}
