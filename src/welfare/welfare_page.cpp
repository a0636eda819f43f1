/*
 * Loads the app categories and shows each one as a tab over its own list of apps. The constructor
 * puts up the loading placeholder and sends the request; the answer is stored in the members, and
 * build() picks the view from m_netError, m_loading and m_nav, in that order. The lists are made
 * through LazyPage factories, so a category asks for its apps only after its page has been
 * activated.
 */
#include "welfare/welfare_page.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "cards/utils_views.h"
#include "lists/lazy_page.h"
#include "lists/page_cache_mixin.h"
#include "overlays/status_stack.h"
#include "shell/gen_custom_nav.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "welfare/welfare_rec_apps.h"

#include <QVBoxLayout>

namespace {

// A missing member, or one that is not an array, counts as an empty list, so callers can loop over
// the result untested.
Json listAt(const Json& data, const char* key) {
    if (!data.is_object())
        return Json::array();
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

} // namespace

WelfarePage::WelfarePage(bool isCurrent, QWidget* parent)
    : QWidget(parent), m_isCurrent(isCurrent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header is drawn in design units: a new scale makes it anew; the bar and the apps
    // follow by themselves.
    ScreenScaler::follow(this, [this] { placeHeader(); });
    auto* body = new QWidget;
    m_status = new StatusStack(body);
    // A good answer does not clear m_netError, so the retry must; otherwise build() would show the
    // error again with the categories already there.
    m_status->setRetry([this] {
        // The placeholder stays until the answer.
        m_netError = false;
        reqCategories();
    });
    m_status->view(StatusStack::Status::Error)
        ->setObjectName(QStringLiteral("welfareCategoriesError"));
    m_status->setStatus(StatusStack::Status::Loading);
    column->addWidget(body, 1);
    reqCategories();
}

void WelfarePage::placeHeader() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    QWidget* old = m_header;
    m_header = Utils::navModuleUI(this);
    // Position 0 keeps the header above the body, also when it is replaced later.
    column->insertWidget(0, m_header);
    // deleteLater lets code of the old header that is still running finish first; until then it is
    // hidden.
    if (old) {
        column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

// The name must equal this client's own "tj" text exactly, or the category is shown as tiles.
bool WelfarePage::isRecommend(const QString& name) {
    return name == Utils::txt(QStringLiteral("tj"));
}

void WelfarePage::reqCategories() {
    reqAppCategory(this, [this](std::optional<RawResponseModel> reply) {
        if (!reply || reply->data.is_null()) {
            m_netError = true;
            build();
            return;
        }
        // Any status: a reply with data brings the categories.
        m_banner = listAt(reply->data, "banner");
        m_categories = listAt(reply->data, "categories");
        m_loading = false;
        build();
    });
}

WelfareRecApps* WelfarePage::appsPage(int index) const {
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return qobject_cast<WelfareRecApps*>(m_pages.at(index)->content());
}

QWidget* WelfarePage::current() const {
    return m_status->current();
}

void WelfarePage::build() {
    // Tested before m_loading, which is still true after a failed first request.
    if (m_netError) {
        m_status->setStatus(StatusStack::Status::Error);
        return;
    }
    if (m_loading) {
        m_status->setStatus(StatusStack::Status::Loading);
        return;
    }
    // The bar is built once; a second pass would append every page to m_pages again.
    if (m_nav) {
        m_status->setStatus(StatusStack::Status::Content);
        return;
    }
    QList<QWidget*> pages;
    QStringList titles;
    for (const Json& category : m_categories) {
        const qint64 id = CardFields::integer(category, "id");
        const QString name = CardFields::string(category, "name");
        const bool rows = isRecommend(name);
        // The factory may run much later, so it holds its own copy of the banner instead of
        // reaching into this page.
        const Json banner = m_banner;
        auto* page = new LazyPage(
            [id, rows, banner]() -> QWidget* { return new WelfareRecApps(id, rows, banner); });
        m_pages << page;
        // Each category keeps its list and place while the user looks at another.
        pages << new PageCacheMixin(page);
        titles << name;
    }
    m_nav = new GenCustomNav(pages, titles);
    m_nav->setObjectName(QStringLiteral("welfareTabs"));
    // m_pages and the pages given to the bar are filled in the same order, so the bar's index fits
    // both.
    connect(m_nav, &GenCustomNav::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_pages.size())
            m_pages.at(index)->activate();
    });
    // The bar chose its first tab before the connection above existed, so that page is activated
    // by hand. Without categories this is skipped, as std::clamp needs an upper bound not below
    // the lower.
    if (!m_pages.isEmpty())
        m_pages.at(std::clamp(m_nav->currentIndex(), 0, int(m_pages.size()) - 1))->activate();
    m_status->setContent(m_nav);
    m_status->setStatus(StatusStack::Status::Content);
}
