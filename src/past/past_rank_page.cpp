#include "past/past_rank_page.h"

#include "past/past_rank_child_page.h"
#include "shell/gen_custom_nav.h"
#include "store/base_store.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"

#include <QVBoxLayout>

namespace {} // namespace

PastRankPage::PastRankPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* PastRankPage::cState() {
    return new PastRankPageState;
}

PastRankChildPage* PastRankPageState::child(int index) const {
    if (index < 0 || index >= m_children.size())
        return nullptr;
    return m_children.at(index);
}

void PastRankPageState::onCreate() {
    // Read once: a configuration that arrives later shows when the tab is built again.
    const auto& config = BaseStore::instance().config();
    m_entries = Json::array();
    if (config)
        for (const Json& entry : config->rank_config)
            m_entries.push_back(entry);
    m_initialIndex = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].is_object() && m_entries[i].value("current", Json()) == Json(1)) {
            m_initialIndex = int(i);
            break;
        }
    }
}

QWidget* PastRankPageState::appbar() {
    return nullptr;
}

QWidget* PastRankPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_entries.empty())
        return body;
    // The tabs and their lists are made once and kept at a new scale: the lists hold their rows
    // and the tab bar lays itself out anew.
    if (!m_nav) {
        QList<QWidget*> pages;
        QStringList titles;
        for (const Json& entry : m_entries) {
            auto* page = new PastRankChildPage(entry);
            m_children << page;
            pages << page;
            titles << (entry.is_object() ? Utils::jsonText(entry.value("name", Json()))
                                         : QString());
        }
        GenCustomNavOptions options;
        options.initIndex = m_initialIndex;
        options.isCenter = true;
        options.labelPadding = 10;
        options.type = GenCustomNavType::cover;
        options.selectStyle = StyleTheme::font_red_246_14_medium.now();
        options.defaultStyle = StyleTheme::font_black_31_14_medium.now();
        m_nav = new GenCustomNav(pages, titles, options);
        // A list asks for its first page when it is first selected.
        connect(m_nav, &GenCustomNav::currentChanged, this, [this](int index) {
            if (PastRankChildPage* page = child(index))
                page->activate();
        });
        if (PastRankChildPage* page = child(m_nav->currentIndex()))
            page->activate();
    }
    column->addWidget(m_nav);
    return body;
}
