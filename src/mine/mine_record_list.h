#pragma once

#include "lists/paged_list_widget.h"

#include <QPointer>

#include <functional>

class CardDelegate;
class ListController;
class RefreshListView;
class QWidget;

/// The body of a record page: the paged list with 220 units of margin on each side and 13
/// inside the list, its refresh and load-more, the rows by `makeDelegate`. The list widget is
/// made into `kept` the first time and placed again in a body made later (at a new scale).
QWidget* mineRecordBody(ListController* controller,
                        const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                        QPointer<PagedListWidget>& kept);
