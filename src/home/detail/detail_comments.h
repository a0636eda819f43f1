#pragma once

#include "comments/comment_item.h"
#include "lists/list_controller.h"
#include "model/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class PagedList;
class PagedListWidget;
class QLabel;
struct DetailKind;

/// The column over a detail page's comments, which scrolls with them: the title, the page's own
/// lines and body (filled by the page after each load), the divider and the comment heading
/// with the count.
class DetailColumn : public QWidget {
    Q_OBJECT
public:
    explicit DetailColumn(QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    /// Where the page puts its own lines and its body.
    QWidget* pageBox() const { return m_pageBox; }
    QLabel* commentCount() const { return m_commentCount; }

private:
    QLabel* m_title;
    QWidget* m_pageBox;
    QLabel* m_commentCount;
};

/// The comments of a detail page: how they page and how the list shows them.
namespace DetailComments {

/// How the comments of `kind` page.
ListConfig config(const DetailKind& kind);
/// The cursor a comments page is asked with, as the call sends it.
QString cursorText(const Json& ix);
/// The pages of the comments of the content or post `id`; a page that fails tells the reader
/// the server's message.
ListController* makeController(const DetailKind& kind, const QString& id, QObject* parent);
/// The comment list under `column`, each row an item built with `rows`; `onRefresh` is the
/// pull, which reloads the whole detail.
PagedListWidget* makeList(PagedList* list, const CommentItemOptions& rows, QWidget* column,
                          std::function<void(std::function<void(bool ok)> done)> onRefresh);

} // namespace DetailComments
