#pragma once

#include "api/api_call.h"
#include "lists/paged_list.h"
#include "model/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

/// How one list pages: what its requests send and how its replies are read.
struct ListConfig {
    /// Which replies bring a page.
    enum class Accept {
        /// Every reply that carries data, whatever its status.
        AnyWithData,
        /// Only a reply of status 1.
        SuccessOnly,
    };

    /// The "limit" sent with every page; none sends no "limit".
    std::optional<int> limit = 15;
    Accept accept = Accept::AnyWithData;
    /// The key of the data that holds the rows; empty: the data is the list itself.
    std::string rowsKey = "list";
    /// True: an empty later page marks the end; false: the list has no end.
    bool emptyPageEnds = true;
    /// The key under which the cursor of the previous reply (its data's "last_ix") is sent; none
    /// sends no cursor. A refresh back to page 1 keeps the cursor unless `restartCursor` says
    /// otherwise. A reply without "last_ix" leaves the cursor at `cursorStart`.
    std::optional<std::string> cursorKey;
    /// The cursor sent before any reply brought one, and after a reply without one.
    Json cursorStart = "";
    /// True: page 1 always sends `cursorStart`, so a refresh starts the list from its beginning
    /// rather than from where the last page left it.
    bool restartCursor = false;
    /// What a failed page does.
    enum class Failure {
        /// The rows shown stay; the footer (or the header, for a refresh) says it failed.
        KeepRows,
        /// The list is replaced by the network-error placeholder and its retry.
        ShowError,
    };
    Failure failure = Failure::KeepRows;
    /// True: the network-error placeholder stays until its retry has been answered; false: the
    /// retry takes it away at once.
    bool retryKeepsError = false;
};

/// The paging of one list over a server call, configured per list. It builds
/// each page's parameters, sends them through the page's call and reads the reply into the
/// rows of its `PagedList`.
class ListController : public QObject {
    Q_OBJECT
public:
    /// Sends one page's parameters ("page", and "limit" and the cursor as configured).
    using Request = std::function<void(const Json& params, QObject* context, RawDone done)>;

    ListController(ListConfig config, Request request, QObject* parent = nullptr);

    PagedList* list() const { return m_list; }
    const ListConfig& config() const { return m_config; }
    /// The cursor the next request sends.
    const Json& cursor() const { return m_list->cursor(); }

    /// The parameters of the request for `page`.
    Json params(int page) const;
    /// The page a reply brings under this configuration, with the reply's cursor if it has one.
    PagedList::Page take(std::optional<RawResponseModel> reply);

private:
    ListConfig m_config;
    Request m_request;
    PagedList* m_list;
};
