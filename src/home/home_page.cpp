#include "home/home_page.h"

#include "api/contents_api.h"
#include "cards/utils_views.h"
#include "home/home_content_page.h"
#include "lists/pageviewmixin.h"
#include "overlays/load_status.h"
#include "shell/gen_custom_nav.h"
#include "util/json_value_text.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A value of the server shown as text: a text as it is, anything else in its JSON form.
} // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_error = LoadStatus::netErrorWork([this] {
        // Nothing changes on screen until the answer.
        m_netError = false;
        loadCategories();
    });
    m_empty = new QWidget;
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_error);
    m_stack->setCurrentWidget(m_empty);
    loadCategories();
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
        show();
    });
}

void HomePage::show() {
    if (m_netError)
        m_stack->setCurrentWidget(m_error);
    else if (m_tabs && !m_categories.empty())
        m_stack->setCurrentWidget(m_tabs);
    else
        m_stack->setCurrentWidget(m_empty);
}

void HomePage::buildTabs() {
    if (m_tabs) {
        m_stack->removeWidget(m_tabs);
        delete m_tabs;
    }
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
    column->addWidget(Utils::navModuleUI(m_tabs));
    m_nav = new GenCustomNav(pages, titles, options, m_tabs);
    column->addWidget(m_nav, 1);
    m_stack->addWidget(m_tabs);

    // A page asks for its first rows when it is first selected, not when the bar builds it.
    connect(m_nav, &GenCustomNav::currentChanged, this, [this](int index) {
        if (HomeContentPage* page = contentPage(index))
            page->activate();
    });
    if (HomeContentPage* page = contentPage(m_nav->currentIndex()))
        page->activate();
}
