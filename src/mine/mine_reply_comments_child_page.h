#pragma once

#include "lists/list_controller.h"

#include <QWidget>

class PagedList;
class PagedListWidget;

/// One tab of the replied comments: the replies to the reader's comments on articles (0) or on
/// posts (1). Each first page that arrives tells the server the replies were read, and once
/// that call has ended, whatever its result, zeroes the unread count of the store and fires
/// "unread". A page that comes back empty ends the list.
class ReplyCommentsChildPage : public QWidget {
    Q_OBJECT
public:
    /// Loads its first page at once.
    explicit ReplyCommentsChildPage(int kind, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    ListController* controller() const { return m_controller; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }

private:
    int m_kind;
    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
