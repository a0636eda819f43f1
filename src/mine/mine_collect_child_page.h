#pragma once

#include "lists/list_controller.h"

#include <QWidget>

class PagedList;
class PagedListWidget;

/// One tab of the favourites: the reader's favourite articles or posts, paged with the cursor
/// of the latest reply ("last_ix" read, sent back as "lastIx"); a refresh keeps the cursor.
class CollectChildPage : public QWidget {
    Q_OBJECT
public:
    /// `isArticles`: the articles tab; otherwise the posts tab. Loads its first page at once.
    explicit CollectChildPage(bool isArticles, QWidget* parent = nullptr);

    bool isArticles() const { return m_isArticles; }
    ListController* controller() const { return m_controller; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }

private:
    bool m_isArticles;
    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
