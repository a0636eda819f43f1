/*
 * Shows two account balances above a paged log of income, with loading and error placeholders.
 * onCreate sets up the paging and starts the first load; page 1 also reloads the user, so the
 * balances and the log are refreshed together. pageBody builds the widgets and leaves the two
 * figures empty; render fills them from the user in BaseStore and picks the view from the state of
 * the list. The controller has to exist before pageBody runs, because the list widget is built on
 * its list.
 */
#include "mine/mine_contribution_income_page.h"

#include "api/user_api.h"
#include "lists/list_controller.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_income_bill_delegate.h"
#include "mine/mine_side_column.h"
#include "overlays/status_stack.h"
#include "page/page_header.h"
#include "store/base_store.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/pill_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// One balance block: the card with its title and figure, and the button under it.
QWidget* balanceBlock(const QString& title, QRgb fill, const StyleTheme::NamedStyle& style,
                      QLabel*& figure, const QString& button, const QString& name,
                      std::function<void()> onTap) {
    // The block has no parent yet; the layout the caller adds it to takes it over. figure refers
    // to the caller's own pointer, so a second call points that at the new label.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* card = new QWidget;
    card->setObjectName(name + QStringLiteral("Card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector holds the rule to the card; a bare declaration would also style the two
    // labels inside it. For the name incomeTotal it reads #incomeTotalCard, which has to match the
    // object name set above. QColor::name() writes #rrggbb, so an alpha in fill is dropped.
    card->setStyleSheet(QStringLiteral("#%1Card{background:%2;border-radius:%3px;}")
                            .arg(name, QColor::fromRgba(fill).name())
                            .arg(wi(5)));
    card->setFixedSize(wi(167), wi(70));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(wi(5));
    inner->addStretch(1);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    style.now().applyTo(label);
    inner->addWidget(label);
    figure = new QLabel;
    figure->setObjectName(name + QStringLiteral("Figure"));
    figure->setTextFormat(Qt::PlainText);
    figure->setAlignment(Qt::AlignCenter);
    style.now().applyTo(figure);
    inner->addWidget(figure);
    inner->addStretch(1);
    column->addWidget(card);
    column->addSpacing(wi(16));
    auto* pill = new PillButton(button, QColor::fromRgba(StyleTheme::red246Color),
                                StyleTheme::font_white_255_12.now());
    pill->setObjectName(name + QStringLiteral("Button"));
    pill->setMetrics(w(30), 0, w(15));
    pill->setFixedSize(wi(120), wi(30));
    // With block as the context object, the connection ends when the block is destroyed.
    QObject::connect(pill, &QAbstractButton::clicked, block, std::move(onTap));
    column->addWidget(pill, 0, Qt::AlignHCenter);
    return block;
}

} // namespace

MineContributionIncomePage::MineContributionIncomePage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* MineContributionIncomePage::cState() {
    return new MineContributionIncomePageState;
}

void MineContributionIncomePageState::onCreate() {
    ListConfig config;
    // The server decides the page size.
    config.limit.reset();
    // The error view stays until its retry has been answered.
    config.retryKeepsError = true;
    m_controller = new ListController(
        config,
        [this](const Json& params, QObject* context, RawDone done) {
            const qint64 page = params.value("page", qint64(1));
            reqPostContentIncome(
                page, context,
                [this, page, done = std::move(done)](std::optional<RawResponseModel> reply) {
                    // Every first page that brings data also reloads the user, for the balances.
                    if (page == 1 && reply && !reply->data.is_null())
                        reqUserInfo(this, [this](auto) { setState(); });
                    // done gets the reply in all cases, an empty optional included, since the list
                    // learns the outcome from it. The move comes last because the test above still
                    // reads the reply. The user reload is not waited for.
                    done(std::move(reply));
                });
        },
        this);
    // Connected before load(), so a change signalled during that call is not missed.
    connect(m_controller->list(), &PagedList::changed, this, [this] { setState(); });
    m_controller->list()->load();
}

QWidget* MineContributionIncomePageState::appbar() {
    // The page draws its own navigation row.
    return nullptr;
}

// Reads the stored user afresh at each call, so a reloaded balance shows at the next render.
// Without a user the figure is 0.
QString MineContributionIncomePageState::totalText() const {
    const auto user = BaseStore::instance().user();
    return QString::number(user ? user->income_total : 0);
}

QString MineContributionIncomePageState::royaltiesText() const {
    const auto user = BaseStore::instance().user();
    return QString::number(user ? user->income_royalties : 0);
}

void MineContributionIncomePageState::openRecords() {
    Utils::hooks().jumpRoute(this, QStringLiteral("/minecashrecordpage"));
}

void MineContributionIncomePageState::openWithdraw() {
    Utils::hooks().jumpRoute(this, QStringLiteral("/mineagentocashpage/1"));
}

QWidget* MineContributionIncomePageState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    // From here the page is made anew, and m_incomeStatus, m_total and m_royalties are pointed at
    // the new widgets; the list widget is carried over if it still exists.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* nav = new PageHeader;
    nav->setLeading(PageHeader::backArrow(27, 40, [this] { finish(); }));
    nav->setTitle(Utils::txt("gfsy"));
    layout->addWidget(nav);

    // The loading and error views stand under the page's own bar, beside the column.
    auto* stackBox = new QWidget;
    m_incomeStatus = new StatusStack(stackBox);
    m_incomeStatus->setRetry([this] { m_controller->list()->retry(); });
    auto* contentView = new QWidget;
    auto* content = new QVBoxLayout(contentView);
    content->setContentsMargins(0, wi(10), 0, 0);
    content->setSpacing(0);
    auto* balances = new QHBoxLayout;
    balances->setSpacing(wi(10));
    balances->addStretch(1);
    balances->addWidget(balanceBlock(Utils::txt("qbye"), StyleTheme::pink255_225Color,
                                     StyleTheme::font_red_246_15_bold, m_total, Utils::txt("txjl"),
                                     QStringLiteral("incomeTotal"), [this] { openRecords(); }));
    balances->addWidget(balanceBlock(Utils::txt("gfsy"), StyleTheme::cream252Color,
                                     StyleTheme::font_yellow_255_15_bold, m_royalties,
                                     Utils::txt("ljtx"), QStringLiteral("incomeRoyalties"),
                                     [this] { openWithdraw(); }));
    balances->addStretch(1);
    content->addLayout(balances);
    content->addSpacing(wi(20));
    // The bills are made once and kept at a new scale.
    if (!m_listWidget)
        m_listWidget = new PagedListWidget(
            m_controller->list(),
            [](RefreshListView* view) { return new MineIncomeBillDelegate(view); }, {});
    // Adding a kept list to the new layout reparents it, which takes it out of the former body.
    content->addWidget(m_listWidget, 1);
    m_incomeStatus->setContent(contentView);
    layout->addWidget(stackBox, 1);
    return MineSideColumn::besideRightColumn(column, m_column);
}

void MineContributionIncomePageState::render() {
    // pageBody sets the stack and both labels in one call, so this check stands for the labels
    // too.
    if (!m_incomeStatus)
        return;
    // Loading is tested first and wins over an error. If page 3 fails with 20 bills in the model,
    // the content stays; if page 1 fails with none, the error view shows. An empty log without an
    // error counts as content.
    const PagedList* list = m_controller->list();
    // As every list of the program, a failed later page keeps the bills and offers its retry in
    // the footer; the placeholder replaces the page while it has nothing to show.
    if (list->isLoading())
        m_incomeStatus->setStatus(StatusStack::Status::Loading);
    else if (list->hasNetError() && list->model()->size() == 0)
        m_incomeStatus->setStatus(StatusStack::Status::Error);
    else
        m_incomeStatus->setStatus(StatusStack::Status::Content);
    m_total->setText(totalText());
    m_royalties->setText(royaltiesText());
}
