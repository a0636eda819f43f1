#pragma once

#include "lists/paged_list_widget.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

class ListController;

/// The order records of one kind ("1" VIP, "2" coins), page by page.
class MineVrecordPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineVrecordPage(const QString& type, QWidget* parent = nullptr);

    QString type() const { return m_type; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_type;
};

/// The state of the order records.
class MineVrecordPageState : public BaseWidgetState {
    Q_OBJECT
public:
    PagedListWidget* listWidget() const { return m_list; }
    ListController* controller() const { return m_controller; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    ListController* m_controller = nullptr;
    QPointer<PagedListWidget> m_list;
};
