/*
 * Loads the goods list, keeps the selected product and shows the result through one of three
 * views: error, loading or content. getData() serves the first load, the retry and the pull-down
 * refresh; its reply handler updates the members and then calls setState(). pageBody() sets the
 * strip and bar pointers that render() uses, so it has to run before render(). Subclasses supply
 * the title, the middle of the page and its update.
 */
#include "mine/mine_centre_state.h"

#include "api/payment_api.h"
#include "cards/card_fields.h"
#include "lists/easy_pull_refresh.h"
#include "mine/mine_centre_parts.h"
#include "mine/nvideo_url_minxin.h"
#include "page/fail_close.h"
#include "shell/right_module_ui.h"
#include "store/base_store.h"
#include "theme/desktop_extension.h"
#include "widgets/screen_kit.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using DesktopExtension::wi;

MineCentreState::MineCentreState(int type, const char* noticeKey)
    : m_type(type), m_noticeKey(noticeKey) {}

void MineCentreState::onCreate() {
    setUpTitle();
    // Lets the login strip follow a login or a new configuration without another load.
    connect(&BaseStore::instance(), &BaseStore::changed, this, [this] { setState(); });
    statusStack()->setRetry([this] {
        // Cleared by hand because a successful load does not reset it, and render() tests it
        // first: left set, it would hide the new products.
        m_netError = false;
        getData();
    });
    getData();
}

void MineCentreState::getData(std::function<void(bool ok)> done) {
    reqProductOfVipOrGold(
        m_type, this, [this, done = std::move(done)](std::optional<RawResponseModel> reply) {
            const bool hasData = reply && !reply->data.is_null();
            switch (MineCentre::loadOutcome(bool(reply), reply ? reply->status : 0, hasData)) {
            case MineCentre::Load::NetError:
                m_netError = true;
                break;
            case MineCentre::Load::Refused:
                Utils::failToastThenClose(this, reply->msg);
                break;
            case MineCentre::Load::Loaded: {
                const Json& list = CardFields::at(reply->data, "product");
                m_products = Json::array();
                // Entries that are not objects are dropped, so an index counts the kept products
                // and not the server's list.
                if (list.is_array())
                    for (const Json& item : list)
                        if (item.is_object())
                            m_products.push_back(item);
                m_notice = CardFields::asText(CardFields::at(reply->data, m_noticeKey));
                // Each successful load selects the first product again, even after a refresh with
                // another one chosen.
                m_selected = m_products.empty() ? std::nullopt : std::optional<int>(0);
                m_loading = false;
                // Runs after the products, notice and selection are in place, so an override sees
                // the new values.
                selectionChanged();
                break;
            }
            }
            setState();
            // The callback is optional, and calling an empty std::function would throw.
            if (done)
                done(reply && reply->status == 1);
        });
}

const Json* MineCentreState::selectedProduct() const {
    if (!m_selected || *m_selected < 0 || *m_selected >= int(m_products.size()))
        return nullptr;
    // Points into m_products, so it must not be kept past the next load, which replaces the array.
    return &m_products[size_t(*m_selected)];
}

void MineCentreState::selectProduct(int index) {
    // With three products, 0 to 2 are accepted and other indexes leave the selection as it was.
    if (index < 0 || index >= int(m_products.size()))
        return;
    m_selected = index;
    selectionChanged();
    setState();
}

MinePaySheet* MineCentreState::pay() {
    const Json* product = selectedProduct();
    if (!product)
        return nullptr;
    return NVideoURLMinxin::showPayAlert(this, *product, m_notice);
}

QWidget* MineCentreState::pageBody() {
    if (QWidget* built = builtBody())
        return built;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Utils::thinScrollBars(scroll);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea,QScrollArea>QWidget,QScrollArea>QWidget>QWidget{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    const QMargins m = listMargins();
    column->setContentsMargins(wi(m.left()), wi(m.top()), wi(m.right()), wi(m.bottom()));
    column->setSpacing(0);
    m_strip = new MineLoginStrip;
    column->addWidget(m_strip);
    // Called after the strip is added, so the subclass's widgets fall below it, and before the
    // stretch that keeps them at the top.
    buildContent(column);
    column->addStretch();
    scroll->setWidget(content);
    m_refresh = new EasyPullRefresh(
        scroll,
        {.onRefresh = [this](std::function<void(bool ok)> done) { getData(std::move(done)); }});
    left->addWidget(m_refresh, 1);
    m_bar = new MinePurchaseBar([this] { pay(); });
    left->addWidget(m_bar);
    row->addLayout(left, 1);
    // Made once: it holds the contacts the server sent.
    if (!m_column)
        m_column = new RightModuleUI(Qt::white, false);
    row->addWidget(m_column);
    return body;
}

void MineCentreState::render() {
    // The error comes before loading, because a failed first load leaves m_loading true as well.
    if (m_netError) {
        setStatus(Status::Error);
        return;
    }
    if (m_loading) {
        setStatus(Status::Loading);
        return;
    }
    m_strip->refresh();
    const Json* product = selectedProduct();
    // An empty list has no selected product, and the bar then shows the pay text alone. A price of
    // "30.00" is passed as "30".
    m_bar->setPrice(product ? std::optional<QString>(MineCentre::priceInteger(
                                  CardFields::asText(CardFields::at(*product, "promo_price_yuan"))))
                            : std::nullopt);
    refreshContent();
    setStatus(Status::Content);
}
