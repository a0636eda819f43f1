#pragma once

#include "model/json.h"

#include <QWidget>

class PagedList;
class PagedListWidget;

/// One ranking list: the ranked rows of the path and keys its ranking entry names.
class PastRankChildPage : public QWidget {
    Q_OBJECT
public:
    /// `entry`: one map of the configuration's "rank_config" (null when absent).
    explicit PastRankChildPage(const Json& entry, QWidget* parent = nullptr);

    /// The keys sent for `page`: the entry's "params_list", then "page" and "limit" 15, which
    /// replace keys of the same name.
    static Json requestOf(const Json& entry, int page);
    /// The entry's "api_list"; empty when absent.
    static QString pathOf(const Json& entry);

    /// Loads the first page the first time the list is selected; later calls do nothing.
    void activate();
    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }

private:
    Json m_entry;
    bool m_activated = false;
    PagedList* m_list = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
