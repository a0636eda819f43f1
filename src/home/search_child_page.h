#pragma once

#include "lists/lazy_page.h"

#include <QString>

class PagedList;
class PagedListWidget;

/// One result tab of the search page: the articles or the posts that match the word it was
/// made with, as a paged list.
class SearchChildPage : public LazyPage {
    Q_OBJECT
public:
    SearchChildPage(const QString& word, bool articles, QWidget* parent = nullptr);

    const QString& word() const { return m_word; }
    bool articles() const { return m_articles; }
    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }

protected:
    /// Loads the first page, under the busy overlay, the first time the tab is shown.
    void onActivate() override;

private:
    QString m_word;
    bool m_articles;
    // The next request runs under the busy overlay.
    bool m_withOverlay = false;
    PagedList* m_list = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
