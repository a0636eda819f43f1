/*
 * Runs a paged list of users whose request is supplied by the caller. The constructor wraps that
 * request in a ListController, onCreate() starts the first load, and pageBody() puts the list
 * beside the right-hand column. Pill taps travel from the row delegate to the virtual
 * pillTapped().
 */
#include "mine/mine_people_list_state.h"

#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "mine/mine_user_row_delegate.h"
#include "shell/right_module_ui.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"

#include <QHBoxLayout>

using DesktopExtension::wi;

MinePeopleListState::MinePeopleListState(QString titleKey, Call call, bool withPill)
    : m_titleKey(std::move(titleKey)), m_withPill(withPill) {
    ListConfig config;
    // Both lists send only the page number.
    config.limit = std::nullopt;
    // Adapts the controller's JSON parameters to a call that takes only a page number; a missing
    // "page" counts as 1.
    m_controller = new ListController(
        config,
        [call = std::move(call)](const Json& params, QObject* context, RawDone done) {
            call(params.value("page", qint64(1)), context, std::move(done));
        },
        this);
}

PagedList* MinePeopleListState::list() const {
    return m_controller->list();
}

void MinePeopleListState::onCreate() {
    setAppTitle({Utils::txt(m_titleKey)});
    list()->load();
}

QWidget* MinePeopleListState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(wi(13), wi(13), wi(13), wi(13));
    // The list and the column are made once and kept at a new scale.
    if (!m_listWidget) {
        // The pill callback may outlive this state, so it holds a QPointer and does nothing once
        // the state is gone.
        QPointer<MinePeopleListState> self(this);
        m_listWidget =
            new PagedListWidget(list(),
                                [this, self](RefreshListView* view) {
                                    // Stays an empty function when the list has no pill.
                                    MineUserRowDelegate::OnPill onPill;
                                    if (m_withPill)
                                        onPill = [self](const std::shared_ptr<Json>& item) {
                                            if (self)
                                                self->pillTapped(item);
                                        };
                                    auto* delegate =
                                        new MineUserRowDelegate(view, std::move(onPill));
                                    return delegate;
                                },
                                {});
        m_column = new RightModuleUI(Qt::white, false);
    }
    // Adding the kept widgets to the new layouts moves them out of the former body. Had that body
    // been deleted with them, the QPointers would read null and the branch above would make the
    // pair again.
    areaLayout->addWidget(m_listWidget);
    row->addWidget(area, 1);
    row->addWidget(m_column);
    return body;
}

// Does nothing by default; a subclass that asks for the pill overrides it.
void MinePeopleListState::pillTapped(const std::shared_ptr<Json>&) {}
