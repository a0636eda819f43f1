#pragma once

#include "lists/list_controller.h"

#include <QWidget>

class PagedList;
class PagedListWidget;

/// One tab of my contributions: the reader's articles of one review status. It loads its first
/// page when it is first shown and keeps its list while the reader moves between tabs.
class ContributionChildPage : public QWidget {
    Q_OBJECT
public:
    explicit ContributionChildPage(qint64 status, QWidget* parent = nullptr);

    qint64 status() const { return m_status; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// Loads the first page the first time; later calls do nothing.
    void activate();
    bool activated() const { return m_activated; }

private:
    qint64 m_status;
    bool m_activated = false;
    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
