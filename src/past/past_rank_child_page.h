#pragma once

#include "lists/lazy_page.h"

#include "model/json.h"

class PagedList;
class PagedListWidget;

/// One ranking list: the ranked rows of the path and keys its ranking entry names. It loads its
/// first page the first time it is selected (`activate`).
class PastRankChildPage : public LazyPage {
    Q_OBJECT
public:
    /// `entry`: one map of the configuration's "rank_config" (null when absent).
    explicit PastRankChildPage(const Json& entry, QWidget* parent = nullptr);

    /// The keys sent for `page`: the entry's "params_list", then "page" and "limit" 15, which
    /// replace keys of the same name.
    static Json requestOf(const Json& entry, int page);
    /// The entry's "api_list"; empty when absent.
    static QString pathOf(const Json& entry);

    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }

protected:
    void onActivate() override;

private:
    Json m_entry;
    PagedList* m_list = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};
