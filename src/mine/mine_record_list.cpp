/*
 * Builds the body of a record page around a list widget that outlives it. Each call makes a new
 * container with fresh margins, while the list widget passes through `kept` from one body to the
 * next.
 */
#include "mine/mine_record_list.h"

#include "lists/card_delegate.h"
#include "lists/list_controller.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QVBoxLayout>

QWidget* mineRecordBody(ListController* controller,
                        const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                        QPointer<PagedListWidget>& kept) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    // The page's side margins, and the list's own 13 units inside them.
    const int pad = DesktopExtension::wi(13);
    // With a margin of 220 and a pad of 13, the sides get 233 and top and bottom 13.
    const int side = int(StyleTheme::singleMargin()) + pad;
    layout->setContentsMargins(side, pad, side, pad);
    if (!kept) {
        PagedList* list = controller->list();
        // The factory copies makeDelegate and the list pointer, so it does not depend on the
        // caller's reference.
        kept = new PagedListWidget(list,
                                   [list, makeDelegate](RefreshListView* view) {
                                       CardDelegate* delegate = makeDelegate(view);
                                       view->setModel(list->model());
                                       return delegate;
                                   },
                                   {});
    }
    // Moves a kept list out of its former body.
    layout->addWidget(kept);
    return body;
}
