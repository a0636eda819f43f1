#pragma once

#include "lists/paged_list_widget.h"
#include "past/past_date_picker.h"
#include <QLabel>

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <optional>

class PagedList;

/// The history of the archive tab: the articles of one archive day and the days before it,
/// grouped by day, with a date picker and a search box that opens the search page.
class PastListPage : public BaseWidget {
    Q_OBJECT
public:
    explicit PastListPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

class PastListPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The archive day shown, "yyyy-MM-dd": the day of the rows shown (today's before any).
    QString selectedDate() const;
    /// The "last_ix" that came with the rows shown.
    QString cursor() const;
    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    QWidget* searchBox() const { return m_search; }
    QWidget* dateButton() const { return m_dateButton; }
    /// The picker while it is open.
    PastDatePicker* picker() const { return m_picker; }

    /// Opens the date picker.
    void showAlertDate();
    /// What picking `date` does: that day from page 1, under the busy overlay. The day shown and
    /// its cursor change with the rows when that page comes; a failed page leaves them and says so.
    void pickDate(const QDate& date);
    /// The "date" sent: empty for today, else the selected day.
    static QString dateParam(const QString& selected, const QDate& today);

protected:
    void onCreate() override;
    QWidget* appbar() override;
    QWidget* pageBody() override;
    void render() override;

private:
    static QDate today();

    // The day shown before any page has come.
    QString m_startDate;
    // The day the next page 1 asks for, in place of the day shown.
    std::optional<QString> m_picked;
    // The next load runs under the busy overlay.
    bool m_withOverlay = false;
    PagedList* m_list = nullptr;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_search;
    QPointer<QWidget> m_dateButton;
    QPointer<QLabel> m_dateText;
    QPointer<PagedListWidget> m_listWidget;
    QPointer<PastDatePicker> m_picker;
};
