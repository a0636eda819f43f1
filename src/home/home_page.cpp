#include "home/home_page.h"

#include "api/contents_api.h"
#include "cards/utils_views.h"
#include "home/home_content_page.h"
#include "lists/pageviewmixin.h"
#include "overlays/status_stack.h"
#include "shell/gen_custom_nav.h"
#include "theme/screen_scaler.h"
#include "util/json_value_text.h"

#include <QVBoxLayout>

using Status = StatusStack::Status;

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    // Nothing is shown while the categories load, nor for a site without categories.
    m_status = new StatusStack(this, {.loadingSpinner = false});
    m_status->setFactory(Status::Empty, [] { return new QWidget; });
    m_status->setRetry([this] {
        // Nothing changes on screen until the answer.
        m_netError = false;
        loadCategories();
    });
    m_status->setStatus(Status::Loading);
    // The header is drawn in design units: a new scale makes it anew; the tab bar and its
    // pages follow by themselves.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        if (!m_header)
            return;
        auto* column = static_cast<QVBoxLayout*>(m_tabs->layout());
        QWidget* old = m_header;
        column->insertWidget(column->indexOf(old), header());
        column->removeWidget(old);
        old->hide();
        old->deleteLater();
    });
    loadCategories();
}

QWidget* HomePage::header() {
    m_header = Utils::navModuleUI(m_tabs);
    return m_header;
}

HomeContentPage* HomePage::contentPage(int index) const {
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return m_pages.at(index);
}

void HomePage::loadCategories() {
    reqHomeCategory(this, [this](std::optional<RawResponseModel> reply) {
        if (reply && !reply->data.is_null()) {
            const Json* list = reply->data.is_object() && reply->data.contains("list")
                                   ? &reply->data["list"]
                                   : nullptr;
            m_categories = list && list->is_array() ? *list : Json::array();
            m_initialIndex = 0;
            for (size_t i = 0; i < m_categories.size(); ++i) {
                const Json& c = m_categories[i];
                if (c.is_object() && c.value("show_first", Json()) == Json(1)) {
                    m_initialIndex = int(i);
                    break;
                }
            }
            m_netError = false;
            buildTabs();
        } else {
            m_netError = true;
        }
        render();
    });
}

void HomePage::render() {
    if (m_netError)
        m_status->setStatus(Status::Error);
    else if (m_tabs && !m_categories.empty())
        m_status->setStatus(Status::Content);
    else
        m_status->setStatus(Status::Empty);
}

void HomePage::buildTabs() {
    // The tabs go with the answer they were made from; the pages' own answers with them.
    m_status->setContent(nullptr);
    m_pages.clear();
    if (m_categories.empty())
        return;

    QList<QWidget*> pages;
    QStringList titles;
    for (const Json& c : m_categories) {
        const Json mid = c.is_object() ? c.value("mid", Json()) : Json();
        const QString type = c.is_object() ? Utils::jsonText(c.value("type", Json())) : QString();
        auto* page = new HomeContentPage(mid, type);
        m_pages << page;
        auto* keep = new PageViewMixin(page);
        pages << keep;
        titles << (c.is_object() ? Utils::jsonText(c.value("name", Json())) : QString());
    }
    GenCustomNavOptions options;
    options.initIndex = m_initialIndex;
    options.isGuide = false;

    m_tabs = new QWidget;
    auto* column = new QVBoxLayout(m_tabs);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    m_nav = new GenCustomNav(pages, titles, options, m_tabs);
    column->addWidget(m_nav, 1);
    m_status->setContent(m_tabs);

    // A page asks for its first rows when it is first selected, not when the bar builds it.
    connect(m_nav, &GenCustomNav::currentChanged, this, [this](int index) {
        if (HomeContentPage* page = contentPage(index))
            page->activate();
    });
    if (HomeContentPage* page = contentPage(m_nav->currentIndex()))
        page->activate();
}
