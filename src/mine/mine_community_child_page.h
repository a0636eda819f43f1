#pragma once

#include "lists/list_controller.h"
#include "store/util_eventbus.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class PagedList;
class PagedListWidget;

/// One tab of my community: the reader's own posts of one review state, under the free / paid
/// filter held in the box. Every first page hands the four counts of the reply to the page; the
/// event "boggler_refresh" loads page 1 again with the busy overlay. A reply for an older first
/// page (an earlier filter) is dropped.
class CommunityChildPage : public QWidget {
    Q_OBJECT
public:
    /// The count texts of "pass", "wait", "unpass" and "wait_release", in this order.
    using OnCounts = std::function<void(const QStringList& counts)>;

    /// Loads its first page at once.
    CommunityChildPage(QString type, OnCounts onCounts, QWidget* parent = nullptr);

    /// `Utils::renderFixedNumber` of `count`, but the empty text for 0.
    static QString countText(qint64 count);
    /// The filter the box holds (0 when the box is not open or lacks the key).
    static qint64 filter();

    const QString& type() const { return m_type; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// Page 1 again; `isShow` with the busy overlay.
    void getData(bool isShow);

private:
    QString m_type;
    OnCounts m_onCounts;
    ListController* m_controller = nullptr;
    PagedListWidget* m_listWidget = nullptr;
    quint64 m_firstPageRequest = 0;
    EventbusSubscription m_subscription;
};
