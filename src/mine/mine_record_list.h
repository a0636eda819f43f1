#pragma once

#include <functional>

class CardDelegate;
class ListController;
class PagedListWidget;
class RefreshListView;
class QWidget;

/// The body of a record page: the paged list with 220 units of margin on each side and 13
/// inside the list, its refresh and load-more, the rows by `makeDelegate`.
QWidget* mineRecordBody(ListController* controller,
                        const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                        PagedListWidget** made);
