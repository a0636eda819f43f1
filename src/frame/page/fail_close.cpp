/*
 * Finds the page first, then chains the toast's end to a short timer that closes it.
 */
#include "page/fail_close.h"

#include "overlays/toasts.h"
#include "page/split_view.h"

#include <QPointer>
#include <QTimer>

namespace Utils {

void failToastThenClose(QWidget* context, const QString& msg) {
    SplitView* split = SplitView::of(context);
    QPointer<SplitView> view(split);
    QPointer<QWidget> page(split ? split->pageOf(context) : nullptr);
    showText(msg, {.call = [view, page] {
                 if (!view || !page)
                     return;
                 // With the page as its context the timer lapses if the page is deleted meanwhile;
                 // close itself ignores a page already removed.
                 QTimer::singleShot(kFailCloseDelayMs, page, [view, page] {
                     if (view && page)
                         view->close(page);
                 });
             }});
}

} // namespace Utils
