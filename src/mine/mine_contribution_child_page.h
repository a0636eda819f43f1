#pragma once

#include "lists/lazy_page.h"
#include "lists/list_controller.h"

class PagedList;
class PagedListWidget;

/// One tab of my contributions: the reader's articles of one review status. It loads its first
/// page when it is first shown (`activate`) and keeps its list while the reader moves between
/// tabs.
class ContributionChildPage : public LazyPage {
    Q_OBJECT
public:
    explicit ContributionChildPage(qint64 status, QWidget* parent = nullptr);

    qint64 status() const { return m_status; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }

protected:
    void onActivate() override;

private:
    qint64 m_status;
    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
