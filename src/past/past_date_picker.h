#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;

/// The archive's date picker: a calendar over a dimmed window, from the first archive day to
/// today. A picked day is handed on and closes it; a tap beside the calendar only closes it.
class PastDatePicker : public QWidget {
    Q_OBJECT
public:
    /// Covers the window of `context`.
    PastDatePicker(QWidget* context, const QDate& initial, const QDate& last,
                   std::function<void(const QDate&)> picked);

    static QDate firstDate() { return QDate(2022, 1, 1); }
    QCalendarWidget* calendar() const { return m_calendar; }
    /// Picks `date` as a click on it does.
    void pick(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCalendarWidget* m_calendar;
    std::function<void(const QDate&)> m_picked;
};
